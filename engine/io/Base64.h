#pragma once
// Base64 with the standard alphabet and "=" padding: how a digest is kept in a registry text value.

#include <string>

namespace engine {

std::string base64Encode(const std::string& bytes);
// Reads groups of four characters up to the first "=" in the third or fourth place; nothing is validated
// and a last partial group decodes as far as it goes.
std::string base64Decode(const std::string& text);

} // namespace engine
