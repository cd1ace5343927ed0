#pragma once
// A seekable stream over one file on disk, read through C stdio.

#include <cstdio>
#include <string>

#include "engine/core/Object.h"
#include "engine/io/InputStream.h"

namespace engine {

class FileInputStream : public SeekableInputStream, public Object {
public:
    FileInputStream() = default;
    ~FileInputStream() override;
    FileInputStream(const FileInputStream&) = delete;
    FileInputStream& operator=(const FileInputStream&) = delete;

    // Opens base directory + path for reading bytes untranslated; logs "Failed to open file: %s\n" and
    // throws an engine::Exception with an empty message when it cannot or when the path is no regular file
    // (a device or a pipe could be read forever).
    void open(const std::string& baseDirectory, const std::string& path);

    int32_t read(void* buffer, int32_t count) override;
    // True when a file was open and closed cleanly.
    bool close() override;
    bool seek(int32_t offset, int32_t origin) override;
    int64_t tell() override;

private:
    std::FILE* m_file = nullptr;
};

} // namespace engine
