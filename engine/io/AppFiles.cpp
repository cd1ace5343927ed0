// App's file operations: one-line forwards to the file system, the XML parse operations and the plain
// disk access below them.

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/io/FileInputStream.h"
#include "engine/io/FileSystem.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"
#include "engine/os/DiskPath.h"

namespace engine {

namespace {

// Only a leading slash or backslash makes a path absolute here; an empty path counts as relative
// and so stands for the base directory itself.
bool isRelativePath(const std::string& path)
{
    return path.empty() || (path[0] != '/' && path[0] != '\\');
}

// The source is closed explicitly so that an archive entry's integrity check reaches the caller.
void parseSource(XmlInputSource* openedSource, XmlContentHandler* handler)
{
    // The Ref releases the source on every way out, also when the parser throws. A null source
    // ends the call quietly, and the handler is never called.
    Ref<XmlInputSource> source = openedSource;
    if (!source)
        return;
    XmlParser::parse(handler, source.get());
    source->close();
}

} // namespace

bool App::addArchive(const std::string& path)
{
    return fileSystem()->addArchive(path);
}
bool App::fileExists(const std::string& path)
{
    return fileSystem()->fileExists(path);
}
bool App::diskFileExists(const std::string& path)
{
    return fileSystem()->diskFileExists(path);
}
void App::setUseDiskFiles(bool useDiskFiles)
{
    fileSystem()->setUseDiskFiles(useDiskFiles);
}
SeekableInputStream* App::openFile(const std::string& path)
{
    return fileSystem()->openFile(path);
}
XmlInputSource* App::openXmlSource(const std::string& path)
{
    return fileSystem()->openXmlSource(path);
}
SeekableInputStream* App::openDiskFile(const std::string& path)
{
    return fileSystem()->openDiskFile(path);
}
XmlInputSource* App::openDiskXmlSource(const std::string& path)
{
    return fileSystem()->openDiskXmlSource(path);
}

void App::parseXmlFile(const std::string& path, XmlContentHandler* handler)
{
    parseSource(openXmlSource(path), handler);
}

void App::parseDiskXmlFile(const std::string& path, XmlContentHandler* handler)
{
    parseSource(openDiskXmlSource(path), handler);
}

bool App::platformFileExists(const std::string& path)
{
    // The two parts are joined as they are, with no separator added between them.
    const std::string full = isRelativePath(path) ? baseDirectory() + path : path;
    return os::diskPathExists(toForwardSlashes(full));
}

SeekableInputStream* App::platformOpenFile(const std::string& path)
{
    // Slashes are converted before the path is resolved, so resolveDiskPath sees forward slashes
    // only.
    const std::string full = toForwardSlashes(isRelativePath(path) ? baseDirectory() + path : path);
    const std::string resolved = os::resolveDiskPath(full);
    auto* stream = new FileInputStream;
    try {
        stream->open(std::string(), resolved);
    } catch (const Exception&) {
        // Nothing else owns the new stream yet, so a failed open has to delete it before the
        // exception goes on to the caller.
        delete stream;
        throw;
    }
    // The caller takes over this new object, as ArchiveLoader::openReader does by putting it into
    // a Ref.
    return stream;
}

} // namespace engine
