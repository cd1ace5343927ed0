#pragma once
// Decides for every resource name whether it is read from the disk or from the mounted packed archives.
// The application owns the one instance and forwards its file operations to it.

#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class ArchiveLoader;
class SeekableInputStream;
class XmlInputSource;

class FileSystem : public Object {
public:
    FileSystem();
    ~FileSystem() override;

    // False (and nothing mounted) when the archive cannot be opened.
    bool addArchive(const std::string& path);
    void setUseDiskFiles(bool useDiskFiles) { m_useDiskFiles = useDiskFiles; }
    bool useDiskFiles() const { return m_useDiskFiles; }

    bool fileExists(const std::string& name);
    bool diskFileExists(const std::string& name);
    // A stream, or null after a log line (archive mode); a missing disk file throws.
    SeekableInputStream* openFile(const std::string& name);
    SeekableInputStream* openArchiveFile(const std::string& name);
    SeekableInputStream* openDiskFile(const std::string& name);
    XmlInputSource* openXmlSource(const std::string& name);
    XmlInputSource* openDiskXmlSource(const std::string& name);

private:
    std::vector<Ref<ArchiveLoader>> m_archives;
    bool m_useDiskFiles = false;
};

// Resource names use forward slashes: every backslash becomes one.
std::string toForwardSlashes(const std::string& name);

} // namespace engine
