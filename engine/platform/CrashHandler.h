#pragma once
// The process's crash handler. It keeps the log file that every App::log line goes into, open from the
// application's creation until exit, and reports a crash: a dump file and a report in the log (both in the user's state folder), then a
// message to the user, then the handler that was there before (or the default action) ends the process.
// Here it runs on POSIX signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) on an alternate stack and on
// std::set_terminate for uncaught exceptions; everything done in a crash is async-signal-safe until the
// message, which comes last.

#include <cstdint>
#include <optional>
#include <string>

namespace os {
struct CrashInfo;
}

namespace engine {

class CrashHandler {
public:
    // Shows the crash message: caption and text. Set by the application when it has a display.
    using MessageBoxHook = void (*)(const char* caption, const char* text);

    static CrashHandler& instance();

    void setVersionText(const std::string& text);
    // Templates with %1.. inserts: the dump message gets the dump path, the log path and the version text,
    // the no-dump message the log path and the version text.
    void setDumpMessage(const std::string& templateText);
    void setNoDumpMessage(const std::string& templateText);
    void setMessageBoxHook(MessageBoxHook hook);

    // To the log file when it is open.
    void write(const char* text);
    void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const std::string& logPath() const { return m_logPath; }
    const std::string& dumpPath() const { return m_dumpPath; }
    bool isLogOpen() const { return m_logFile >= 0; }

    // Signal handlers and the terminate hook; whatever is installed when they go in is called after a report.
    void installSignalHandlers();
    void removeSignalHandlers();

    // Takes the crash files' names from another program path and opens a new log: in the user's state
    // folder ($XDG_STATE_HOME/company/program), or beside the program when that folder cannot be made.
    void setProgramPath(const std::string& programPath);
    // Opens the log of the program's own path, replacing the last run's, unless a log is open. Until then
    // the handler touches no file, so that a program ending before it (--version) leaves the log alone.
    void startLog();
    // Off: the call stack is always made from the frame-pointer chain.
    void setSymbolicWalk(bool enabled) { m_symbolicWalk = enabled; }

    // The program's path with the extension of its file name replaced (when it has one of at least three
    // characters), otherwise with the extension appended.
    static std::string crashFilePath(const std::string& programPath, const char* extension);
    // The report's name for an exception code; null outside the table.
    static const char* exceptionName(uint32_t code);

    // The code of an exception that nothing caught.
    static constexpr uint32_t kUncaughtExceptionCode = 0xE06D7363;

private:
    CrashHandler();

    static void crashFilter(const os::CrashInfo& info);
    static void crashCleanup();
    static void writeToLog(const char* text);

    void choosePaths(const std::string& programPath, bool makeFolder);
    void openLog();
    void closeLog();
    void handleException(const os::CrashInfo& info);
    bool writeMiniDump(const os::CrashInfo& info);
    void writeReport(const os::CrashInfo& info);
    void writeStackWalk(const os::CrashInfo& info);
    void writeFrameChain(const os::CrashInfo& info);
    void writeLocation(uintptr_t address);
    void showMessage(bool dumpWritten);
    void emitLine();

    std::optional<std::string> m_dumpMessage;
    std::optional<std::string> m_noDumpMessage;
    std::optional<std::string> m_versionText;
    std::string m_programPath;
    std::string m_logPath;
    std::string m_dumpPath;
    int m_logFile = -1;
    bool m_symbolicWalk = true;
    MessageBoxHook m_messageBoxHook = nullptr;
};

} // namespace engine
