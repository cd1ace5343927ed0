#pragma once
// Opens a file only when it is a regular file: a device, a pipe or a folder never reaches a reader or a
// writer that would wait on it forever or never come to its end. Runs on POSIX open and fstat here.

#include <cstdio>
#include <string>

namespace os {

enum class OpenResult { Opened, Missing, NotRegular };

// Opens path with the open flags and the mode for a file it creates, without waiting on a pipe and
// following a link (a file under another process's lease is waited for until the lease is broken), and
// keeps the descriptor (blocking as usual from then on) only when it names a regular file. Else -1, with
// error: the open's errno, EISDIR for a folder, EINVAL for anything else that is no regular file.
// Async-signal-safe, for the crash handler's files.
int openRegular(const char* path, int flags, unsigned mode, int& error);

// The opened file (binary, read only) in file, or the reason there is none.
OpenResult openRegularFile(const std::string& path, std::FILE*& file);

} // namespace os
