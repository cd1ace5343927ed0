/*
 * Holds the process-wide pointers to the application, the sound system and the log writer,
 * together with the App operations for logging, version and texts. Both log calls go through
 * vlog(), which formats the message and passes it to the virtual writeLog(). Resource texts are
 * loaded first and then have their inserts filled in. The pointers are only stored here, never
 * deleted.
 */
#include "engine/core/App.h"
#include "engine/core/LogText.h"
#include "engine/core/ResourceStrings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/StringUtils.h"

namespace engine {

namespace {

// Null until setApp() is called, so callers test getApp() before they log.
App* g_app = nullptr;
SimpleSoundDX* g_soundSystem = nullptr;
LogFileWriter g_logFileWriter = nullptr;
// One buffer for every caller of getTextBuffer(): the next use overwrites the text of the last.
char g_textBuffer[getTextBufferSize()];

} // namespace

App* getApp()
{
    return g_app;
}

void setApp(App* app)
{
    g_app = app;
}

char* getTextBuffer()
{
    return g_textBuffer;
}

SimpleSoundDX* getSoundSystem()
{
    return g_soundSystem;
}

void setSoundSystem(SimpleSoundDX* soundSystem)
{
    g_soundSystem = soundSystem;
}

void setLogFileWriter(LogFileWriter writer)
{
    g_logFileWriter = writer;
}

LogFileWriter logFileWriter()
{
    return g_logFileWriter;
}

std::string versionText()
{
    if (std::strlen(OTTUM_VERSION_TEXT) == 0)
        return "no version info";
    std::string text = OTTUM_VERSION_TEXT;
    if (std::strlen(OTTUM_SPECIAL_BUILD_TEXT) != 0)
        text += std::string(" ") + OTTUM_SPECIAL_BUILD_TEXT;
    return text;
}

std::string App::getVersion()
{
    // Built on the first call and kept in m_version for later ones.
    if (m_version.empty())
        m_version = versionText();
    return m_version;
}

// Formats into a buffer of its own rather than the shared one, so that a background job may log while the
// main thread formats.
void App::vlog(const char* format, va_list args)
{
    char buffer[getTextBufferSize()];
    formatLogMessage(buffer, sizeof buffer, format, args);
    writeLog(buffer);
}

void App::log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

void App::logEngine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vlog(format, args);
    va_end(args);
}

void App::writeLog(const char* text)
{
    if (g_logFileWriter)
        g_logFileWriter(text);
    std::fputs(text, stderr);
}

std::string App::getSystemErrorText(int32_t code)
{
    char text[256];
    // The GNU strerror_r returns its text, which may or may not be in the buffer.
    const char* message = strerror_r(code, text, sizeof text);
    // The text is copied into the returned string here, before the local buffer goes away.
    return message ? message : "";
}

std::string App::loadString(int32_t id)
{
    // At most 1023 characters are kept, so that the text and its terminator fit a buffer of
    // getTextBufferSize().
    return resourceString(id).substr(0, getTextBufferSize() - 1);
}

std::string App::formatResourceString(int32_t id, const std::vector<std::string>& inserts)
{
    const std::string text = loadString(id);
    if (text.empty())
        return text;
    std::string formatted;
    // When the inserts can't be filled in, the failure is logged and the caller gets the raw
    // template, so there is still something to show.
    if (!formatMessageTemplate(text, inserts, formatted)) {
        logEngine("Failed to format message: %s\n", getSystemErrorText(EINVAL).c_str());
        return text;
    }
    return formatted;
}

} // namespace engine
