#pragma once
// Whether a Control key is held at this moment, as the widgets and the level editor ask it: read from the
// keyboard, or from the reader a test installs.

#include <functional>

namespace engine {

class ControlKey {
public:
    using Reader = std::function<bool()>;

    static bool isHeld();
    // An empty reader goes back to the keyboard's state.
    static void setReader(Reader reader);
};

} // namespace engine
