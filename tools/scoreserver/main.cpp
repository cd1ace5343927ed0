// scoreserver --db FILE [options]: our score service (the options are in ServiceConfig.cpp's usage text,
// which --help prints).
// It names the addresses it listens on in its first line of output; its log goes to stderr or --log FILE.
// SIGINT and SIGTERM end it after the submissions it holds are stored and answered; SIGHUP reopens the log;
// SIGXFSZ is ignored.
// It exits 2 for options it cannot use, 3 when the database file is damaged and 1 for any other failed start,
// or for a stop that lost scores.

#include <signal.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ScoreService.h"
#include "ServiceConfig.h"
#include "ServiceLog.h"

namespace {

constexpr int kStartFailed = 1;
constexpr int kUsageError = 2;
constexpr int kDatabaseDamaged = 3;

scoreserver::ScoreService* g_service = nullptr;

void onStopSignal(int)
{
    if (g_service)
        g_service->stop();
}

void onReopenSignal(int)
{
    if (g_service)
        g_service->reopenLog();
}

} // namespace

int main(int argc, char** argv)
{
    scoreserver::ServiceConfig config;
    std::string error;
    if (!scoreserver::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc), config, error)) {
        std::fprintf(stderr, "scoreserver: %s\n%s", error.c_str(), scoreserver::kUsage);
        return kUsageError;
    }
    if (config.helpAsked || config.versionAsked) {
        std::fputs(config.helpAsked ? scoreserver::kUsage : scoreserver::kVersion, stdout);
        return 0;
    }
    for (const std::string& warning : config.warnings)
        std::fprintf(stderr, "scoreserver: warning: %s\n", warning.c_str());
    // A write past a file-size limit (LimitFSIZE=, ulimit -f) then fails with EFBIG, which the service meets
    // as it meets a full disk, instead of ending it.
    ::signal(SIGXFSZ, SIG_IGN);
    scoreserver::ServiceLog log;
    if (!log.open(config.logPath, error)) {
        std::fprintf(stderr, "scoreserver: %s\n", error.c_str());
        return kStartFailed;
    }
    scoreserver::ScoreService service(config, log);
    if (!service.start(error)) {
        log.line(error);
        if (!config.logPath.empty())
            std::fprintf(stderr, "scoreserver: %s\n", error.c_str());
        return service.databaseDamaged() ? kDatabaseDamaged : kStartFailed;
    }
    g_service = &service;
    struct sigaction stop {};
    stop.sa_handler = &onStopSignal;
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    struct sigaction reopen {};
    reopen.sa_handler = &onReopenSignal;
    ::sigaction(SIGHUP, &reopen, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    std::string listening;
    for (const std::string& address : service.addresses())
        listening += " " + address;
    std::printf("scoreserver listening on%s\n", listening.c_str());
    std::fflush(stdout);
    const bool stored = service.run();
    g_service = nullptr;
    return stored ? 0 : kStartFailed;
}
