#pragma once
// Conversion between the system's text (Windows-1252 bytes) and UTF-8, used only where text crosses into
// SDL or the desktop.

#include <string>

namespace os {

// Characters without a Windows-1252 byte, and malformed sequences, are dropped.
std::string utf8ToCodePage(const std::string& utf8);

// The five bytes Windows-1252 leaves undefined become U+FFFD.
std::string codePageToUtf8(const std::string& text);

} // namespace os
