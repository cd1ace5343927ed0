/*
 * Wraps one C stdio file handle, which open sets and close clears. While no file is open, read
 * gives 0, seek and close give false and tell gives -1.
 */
#include "engine/io/FileInputStream.h"

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/os/RegularFile.h"

namespace engine {

FileInputStream::~FileInputStream()
{
    close();
}

void FileInputStream::open(const std::string& baseDirectory, const std::string& path)
{
    // The same stream can be opened again; the earlier file is closed first so that its handle
    // isn't lost.
    close();
    const std::string fullPath = baseDirectory + path;
    const os::OpenResult result = os::openRegularFile(fullPath, m_file);
    if (result != os::OpenResult::Opened) {
        if (App* app = getApp()) {
            if (result == os::OpenResult::NotRegular)
                app->logEngine("Not a regular file: %s\n", fullPath.c_str());
            app->logEngine("Failed to open file: %s\n", fullPath.c_str());
        }
        throw Exception();
    }
}

int32_t FileInputStream::read(void* buffer, int32_t count)
{
    if (!m_file || count <= 0)
        return 0;
    // A short count can mean the end of the file or a read error; the result doesn't tell them
    // apart.
    return static_cast<int32_t>(std::fread(buffer, 1, static_cast<size_t>(count), m_file));
}

bool FileInputStream::close()
{
    if (!m_file)
        return false;
    const int result = std::fclose(m_file);
    // Cleared even when fclose fails, since the handle must not be used after that call.
    m_file = nullptr;
    return result == 0;
}

bool FileInputStream::seek(int32_t offset, int32_t origin)
{
    if (!m_file)
        return false;
    int whence = SEEK_SET;
    if (origin == Current)
        whence = SEEK_CUR;
    else if (origin == End)
        whence = SEEK_END;
    else if (origin != Start)
        return false;
    return std::fseek(m_file, offset, whence) == 0;
}

int64_t FileInputStream::tell()
{
    return m_file ? static_cast<int64_t>(std::ftell(m_file)) : -1;
}

} // namespace engine
