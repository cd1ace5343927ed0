#pragma once
// An output stream into one file on disk, written as the text files the game writes: every line feed is
// stored as carriage return plus line feed.

#include <cstdio>
#include <string>

#include "engine/core/Object.h"
#include "engine/io/InputStream.h"

namespace engine {

class FileOutputStream : public OutputStream, public Object {
public:
    // Creates or truncates the file; throws "Unable to open file" when it cannot.
    explicit FileOutputStream(const std::string& path);
    // Writes into a file already open for writing, which it closes; throws "Unable to open file" for null.
    explicit FileOutputStream(std::FILE* file);
    ~FileOutputStream() override;
    FileOutputStream(const FileOutputStream&) = delete;
    FileOutputStream& operator=(const FileOutputStream&) = delete;

    // fclose's result, or 0 when no file is open.
    int32_t close() override;
    // Writes what is buffered and flushes the file to the disk before it is closed: 0, or the errno (EBADF
    // when no file is open).
    int32_t flushToDisk();
    // The number of bytes of data written.
    int32_t write(const void* data, int32_t count) override;

private:
    std::FILE* m_file = nullptr;
};

} // namespace engine
