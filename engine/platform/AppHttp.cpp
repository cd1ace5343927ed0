// App's HTTP request and thread factories.

#include "engine/core/App.h"

namespace engine {

HttpRequest* App::createHttpRequest(const std::string&) { return nullptr; }
Thread* App::createThread(Runnable*) { return nullptr; }

} // namespace engine
