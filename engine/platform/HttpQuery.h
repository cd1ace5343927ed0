#pragma once
// Query values for request addresses: every byte but the unreserved ones (letters, digits, - _ . ~) as %XX.

#include <string>

namespace engine {

std::string percentEncode(const std::string& text);

} // namespace engine
