#pragma once
// The application services: the one interface through which every part of the program reaches files and
// archives, XML, images and fonts with their caches, sounds, the registry, HTTP, threads, logging, texts,
// the clock and the display. The one instance is the Win32App, reached through getApp().
//
// The App base implements everything that does not depend on the window or the frame loop. Its operations
// are defined beside the module they forward to (files in engine/io, images in engine/graphics, sounds in
// engine/audio, HTTP and threads and the registry in engine/platform); Win32App implements the window,
// display and clock operations, and tests use a small fake application.

#include <cstdarg>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/FrameEvent.h"
#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Signal.h"

namespace os {
class NativeWindow;
}

namespace engine {

class Bitmap;
class Component;
class FileSystem;
class Font;
class HttpRequest;
class InputStream;
class RegistryKey;
class RenderContext;
class Runnable;
class SeekableInputStream;
class SimpleSoundDX;
class SoundHandle;
class Surface;
class Thread;
class XmlContentHandler;
class XmlInputSource;

// The registry roots by their numbers: 0 is the machine's, 1 the current user's.
enum class RegistryRoot : int32_t { LocalMachine = 0, CurrentUser = 1 };

// The output window: the application's own window, or the one a host lent it.
using WindowHandle = ::os::NativeWindow*;
using InstanceHandle = void*;

class App : public SignalReceiver {
public:
    App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    virtual std::string getVersion();
    virtual bool createDisplay(bool fullScreen) = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    virtual bool isFullScreen() = 0;
    // True while the display runs in a window because full screen was asked for and not granted (a display
    // without a window manager): the player's choice of full screen still stands.
    virtual bool isFullScreenRefused() { return false; }
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    virtual WindowHandle getWindow() = 0;
    virtual InstanceHandle getInstanceHandle() = 0;

    virtual bool addArchive(const std::string& path);
    virtual bool fileExists(const std::string& path);
    virtual bool diskFileExists(const std::string& path);
    virtual void setUseDiskFiles(bool useDiskFiles);
    virtual SeekableInputStream* openFile(const std::string& path);
    virtual XmlInputSource* openXmlSource(const std::string& path);
    virtual SeekableInputStream* openDiskFile(const std::string& path);
    virtual XmlInputSource* openDiskXmlSource(const std::string& path);
    virtual void parseXmlFile(const std::string& path, XmlContentHandler* handler);
    virtual void parseDiskXmlFile(const std::string& path, XmlContentHandler* handler);

    virtual Bitmap* getImage(const std::string& name);
    virtual Bitmap* getDiskImage(const std::string& name);
    virtual Font* getFont(const std::string& name);
    virtual Font* getDiskFont(const std::string& name);

    virtual bool loadSound(const std::string& name, const std::string& path);
    virtual bool loadStreamedSound(const std::string& name, const std::string& path);
    virtual SoundHandle* createSoundHandle(const std::string& name, bool software, int32_t group);

    virtual Bitmap* loadImage(const std::string& path);
    virtual Bitmap* loadDiskImage(const std::string& path);
    virtual bool addImage(Bitmap* image, const std::string& name);
    virtual Bitmap* findImage(const std::string& name);
    virtual void dumpImageCache();
    virtual Bitmap* createImage(int32_t width, int32_t height);
    virtual RenderContext* createGraphics(Surface* surface);

    virtual bool platformFileExists(const std::string& path);
    virtual SeekableInputStream* platformOpenFile(const std::string& path);
    virtual HttpRequest* createHttpRequest(const std::string& url);

    virtual std::string loadString(int32_t id);
    virtual std::string formatResourceString(int32_t id, const std::vector<std::string>& inserts);
    virtual RegistryKey* openRegistrySubkey(RegistryKey* key, const std::string& name);
    virtual RegistryKey* openRegistryKey(RegistryRoot root, const std::string& path);
    virtual Thread* createThread(Runnable* runnable);

    virtual void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual void logEngine(const char* format, ...) __attribute__((format(printf, 2, 3)));
    virtual std::string getSystemErrorText(int32_t code);
    // Writes a line formatted elsewhere, for threads that must not format into the shared text buffer.
    void logText(const char* text) { writeLog(text); }

    virtual uint64_t getTicks() = 0;
    virtual uint64_t getTickFrequency() = 0;
    virtual float getAverageWorkTime() = 0;
    virtual float getFrameRate() = 0;
    virtual int64_t getBlitRate() = 0;
    virtual void quit(int32_t exitCode) = 0;
    virtual void setSoundSystem(SimpleSoundDX* soundSystem);
    virtual Point getMousePosition() = 0;
    // Puts the mouse cursor at a client point of the game's picture; getMousePosition answers it at once.
    // Nothing without a window.
    virtual void setCursorPosition(const Point&) { }
    // Shows or hides the system's mouse cursor over the window; showing a shown cursor changes nothing.
    virtual void showSystemCursor(bool) { }
    virtual int32_t callHost(int32_t a, int32_t b) = 0;

    virtual ~App();

    virtual Font* loadFont(const std::string& path);
    virtual Font* loadDiskFont(const std::string& path);

    // Cache purges: drop every entry whose only holder is the cache.
    void purgeImages();
    void purgeFonts();

    // The registry holds no reference. Several components may share a name; a component unregisters under
    // the name it was registered with.
    void registerComponent(Component* component);
    void unregisterComponent(Component* component);
    // The earliest registered component of that name, or null.
    Component* findComponent(const std::string& name);

    // The base directory that relative disk paths are taken from (empty standalone, so the working
    // folder); when not empty it ends with its own slash.
    const std::string& baseDirectory() const { return m_baseDirectory; }
    void setBaseDirectory(const std::string& directory) { m_baseDirectory = directory; }

    FileSystem* fileSystem() const { return m_fileSystem.get(); }

    Signal<const FrameEvent&> updateSignal;
    Signal<RenderContext&> renderSignal;
    Signal<bool> activateSignal;
    Signal<int32_t> keyDownSignal;
    Signal<int32_t, int32_t> keyRepeatSignal;
    Signal<int32_t> keyUpSignal;
    Signal<int32_t> characterSignal;
    Signal<const Point&> leftButtonDownSignal;
    Signal<const Point&> leftButtonUpSignal;
    Signal<const Point&> rightButtonDownSignal;
    Signal<const Point&> rightButtonUpSignal;
    Signal<const Point&> mouseMoveSignal;
    Signal<> closeCommandSignal;
    Signal<> minimizeCommandSignal;
    Signal<> maximizeCommandSignal;
    Signal<> restoreCommandSignal;
    Signal<int32_t, int32_t> notifySignal;

protected:
    // Where formatted log text goes: the crash handler's log file when it is open, and standard error.
    // Tests replace it to read what was logged.
    virtual void writeLog(const char* text);

private:
    void vlog(const char* format, va_list args);

    std::map<std::string, Ref<Bitmap>> m_imageCache;
    std::map<std::string, Ref<Font>> m_fontCache;
    std::multimap<std::string, Component*> m_components;
    Ref<FileSystem> m_fileSystem;
    std::string m_baseDirectory;
    std::string m_version;
};

App* getApp();
// Sets the singleton; the application's constructor and destructor call it.
void setApp(App* app);

char* getTextBuffer();
constexpr int32_t getTextBufferSize() { return 1024; }

// The crash handler's log file, when one is open; every App::log line is written to it as well.
using LogFileWriter = void (*)(const char* text);
void setLogFileWriter(LogFileWriter writer);
LogFileWriter logFileWriter();

SimpleSoundDX* getSoundSystem();
void setSoundSystem(SimpleSoundDX* soundSystem);

// The program's version: the project's version and any special-build text, or "no version info".
std::string versionText();

} // namespace engine
