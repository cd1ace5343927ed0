/*
 * Finds and opens files by name, either on disk through the App or in the added archives;
 * m_useDiskFiles picks one side, with no fallback to the other. XML sources use the same openers,
 * and those from disk are held to kMaxXmlSourceSize twice: by measuring before the first read and
 * by counting while reading.
 */
#include "engine/io/FileSystem.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/ArchiveLoader.h"
#include "engine/io/XmlInputSource.h"

namespace engine {

std::string toForwardSlashes(const std::string& name)
{
    std::string converted = name;
    for (char& c : converted) {
        if (c == '\\')
            c = '/';
    }
    return converted;
}

FileSystem::FileSystem() = default;
FileSystem::~FileSystem() = default;

bool FileSystem::addArchive(const std::string& path)
{
    Ref<ArchiveLoader> loader = new ArchiveLoader;
    try {
        // An archive joins the list only once it has opened, so a failed one is never searched.
        // Exceptions of other types pass through to the caller.
        loader->openReader(path);
    } catch (const Exception&) {
        return false;
    }
    m_archives.push_back(loader);
    return true;
}

bool FileSystem::fileExists(const std::string& name)
{
    if (m_useDiskFiles)
        return diskFileExists(name);
    const std::string converted = toForwardSlashes(name);
    for (const Ref<ArchiveLoader>& archive : m_archives) {
        if (archive->contains(converted))
            return true;
    }
    return false;
}

bool FileSystem::diskFileExists(const std::string& name)
{
    return getApp()->platformFileExists(name);
}

SeekableInputStream* FileSystem::openFile(const std::string& name)
{
    return m_useDiskFiles ? openDiskFile(name) : openArchiveFile(name);
}

SeekableInputStream* FileSystem::openArchiveFile(const std::string& name)
{
    const std::string converted = toForwardSlashes(name);
    // Archives are asked in the order they were added, so the first one holding a name hides the
    // same name in later ones.
    for (const Ref<ArchiveLoader>& archive : m_archives) {
        if (archive->contains(converted))
            return archive->getInputStream(converted);
    }
    getApp()->logEngine("Unable to find file in archive: %s\n", converted.c_str());
    return nullptr;
}

SeekableInputStream* FileSystem::openDiskFile(const std::string& name)
{
    return getApp()->platformOpenFile(name);
}

namespace {

// The bytes from the stream's position to its end; -1 when the stream cannot tell.
int64_t sizeFromHere(SeekableInputStream& stream)
{
    const int64_t start = stream.tell();
    if (!stream.seek(0, SeekableInputStream::End))
        return -1;
    const int64_t size = stream.tell() - start;
    // Puts the position back, so that reading starts where it would have without the measuring.
    stream.seek(static_cast<int32_t>(start), SeekableInputStream::Start);
    return size;
}

[[noreturn]] void refuseTooLarge(const std::string& name, int64_t size)
{
    getApp()->logEngine("XML file too large: %s (%lld bytes, at most %d)\n", name.c_str(),
        static_cast<long long>(size), FileSystem::kMaxXmlSourceSize);
    throw Exception("XML file too large: " + name);
}

// A disk file read to the cap and no farther, since it may grow after it was measured.
class CappedInputStream : public InputStream, public Object {
public:
    CappedInputStream(SeekableInputStream* stream, const std::string& name)
        : m_stream(stream)
        , m_name(name)
    {
    }

    int32_t read(void* buffer, int32_t count) override
    {
        const int64_t room = FileSystem::kMaxXmlSourceSize - m_read;
        // Asks for up to one byte beyond the cap, to tell a file that ends there from one that
        // goes on. With the cap used up, room is 0 and one byte is requested: getting none is
        // accepted, getting one is refused.
        const int32_t got = m_stream->read(buffer, static_cast<int32_t>(std::min<int64_t>(count, room + 1)));
        // A negative result must not lower the count.
        m_read += std::max(got, 0);
        // The size reported is what was read plus what is left; if the rest can't be measured, the
        // -1 makes that sum smaller and m_read is used.
        if (m_read > FileSystem::kMaxXmlSourceSize)
            refuseTooLarge(m_name, std::max(m_read, sizeFromHere(*m_stream) + m_read));
        return got;
    }

    bool close() override { return m_stream->close(); }

private:
    Ref<SeekableInputStream> m_stream;
    std::string m_name;
    int64_t m_read = 0;
};

} // namespace

XmlInputSource* FileSystem::xmlSourceOver(SeekableInputStream* opened, const std::string& name, bool fromDisk)
{
    const Ref<SeekableInputStream> stream = opened;
    if (!stream)
        return nullptr;
    // An archive entry's size is the packer's and its digest is checked as it is read in order; a disk
    // file can be anything.
    if (!fromDisk)
        return new StreamXmlInputSource(stream.get());
    // A size of -1 passes this check and leaves the limit to CappedInputStream.
    if (const int64_t size = sizeFromHere(*stream); size > kMaxXmlSourceSize)
        refuseTooLarge(name, size);
    return new StreamXmlInputSource(new CappedInputStream(stream.get(), name));
}

XmlInputSource* FileSystem::openXmlSource(const std::string& name)
{
    // The flag passed on is the one openFile chooses by, so disk files get the cap and archive
    // entries skip it.
    return xmlSourceOver(openFile(name), name, m_useDiskFiles);
}

XmlInputSource* FileSystem::openDiskXmlSource(const std::string& name)
{
    return xmlSourceOver(openDiskFile(name), name, true);
}

} // namespace engine
