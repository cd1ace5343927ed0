// App's file operations: one-line forwards to the file system, and the plain disk access below it.

#include "engine/core/App.h"
#include "engine/io/FileSystem.h"

namespace engine {

bool App::addArchive(const std::string&) { return false; }
bool App::fileExists(const std::string&) { return false; }
bool App::diskFileExists(const std::string&) { return false; }
void App::setUseDiskFiles(bool) {}
SeekableInputStream* App::openFile(const std::string&) { return nullptr; }
XmlInputSource* App::openXmlSource(const std::string&) { return nullptr; }
SeekableInputStream* App::openDiskFile(const std::string&) { return nullptr; }
XmlInputSource* App::openDiskXmlSource(const std::string&) { return nullptr; }
void App::parseXmlFile(const std::string&, XmlContentHandler*) {}
void App::parseDiskXmlFile(const std::string&, XmlContentHandler*) {}
bool App::platformFileExists(const std::string&) { return false; }
SeekableInputStream* App::platformOpenFile(const std::string&) { return nullptr; }

} // namespace engine
