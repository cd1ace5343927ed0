#pragma once
// Opens a file for reading only when it is a regular file: a device, a pipe or a folder never reaches a
// reader that would wait on it forever. Runs on POSIX open and fstat here.

#include <cstdio>
#include <string>

namespace os {

enum class OpenResult { Opened, Missing, NotRegular };

// The opened file (binary, read only) in file, or the reason there is none.
OpenResult openRegularFile(const std::string& path, std::FILE*& file);

} // namespace os
