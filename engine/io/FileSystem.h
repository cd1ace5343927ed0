#pragma once
// Decides for every resource name whether it is read from the disk or from the mounted packed archives.
// The application owns the one instance and forwards its file operations to it.

#include <cstdint>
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
    // No XML file of ours comes near this; a bigger one on disk is refused before the parser reads it, and
    // one that grows past it while it is read is refused there.
    static constexpr int32_t kMaxXmlSourceSize = 16 * 1024 * 1024;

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
    // As openFile, for the XML parser; a disk file larger than kMaxXmlSourceSize throws after a log line,
    // here or from the source's read that passes it.
    XmlInputSource* openXmlSource(const std::string& name);
    XmlInputSource* openDiskXmlSource(const std::string& name);

private:
    static XmlInputSource* xmlSourceOver(SeekableInputStream* opened, const std::string& name, bool fromDisk);

    std::vector<Ref<ArchiveLoader>> m_archives;
    bool m_useDiskFiles = false;
};

// Resource names use forward slashes: every backslash becomes one.
std::string toForwardSlashes(const std::string& name);

} // namespace engine
