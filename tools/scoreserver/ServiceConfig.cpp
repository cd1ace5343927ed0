/*
 * Turns the argument list and the environment into a filled ServiceConfig, or stops at the first
 * fault with one message for the operator. parseCommandLine walks the arguments once and
 * range-checks numbers through the small readers; the token key is settled only after that walk,
 * so the place of its option among the others does not matter. Both ways to a given key, file and
 * environment, end in takeTokenKey, which trims it and collects warnings that do not make parsing
 * fail. knowsGame and findMode look names up in the resulting lists.
 */
#include "ServiceConfig.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/os/RegularFile.h"

namespace scoreserver {

const char* const kUsage =
    "usage: scoreserver --db FILE [--listen ADDR:PORT] [--log FILE] [--token-key-file FILE]\n"
    "                   [--game ID]... [--mode NAME:LAST_LEVEL]... [--request-timeout SECONDS]\n"
    "                   [--idle-timeout SECONDS] [--requests-per-connection N] [--event-loops N]\n"
    "                   [--max-connections N] [--peer-connections N]\n"
    "                   [--peer-submits-per-minute N] [--peer-submit-burst N]\n"
    "                   [--peer-requests-per-minute N] [--peer-request-burst N] [--token-retention-days N]\n"
    "       scoreserver --help | --version\n"
    "The token key comes from --token-key-file, else from the environment variable SCORESERVER_TOKEN_KEY,\n"
    "else it is the game's built-in key. SIGHUP reopens the log; SIGINT and SIGTERM stop the service.\n";

const char* const kVersion = "scoreserver " SCORESERVER_VERSION_TEXT "\n";

namespace {

// strtol takes leading blanks and a sign, so " 5" and "+5" pass, while "5x" leaves end on the x
// and fails. An empty text must be refused by itself, because end then stands on the terminator as
// it does after a good number. value is written even when the result is false.
bool readCount(const std::string& text, long low, long high, long& value)
{
    char* end = nullptr;
    // strtol tells an overflow from a true LONG_MAX by errno alone and does not clear it, so a
    // value left by an earlier call would refuse a good number.
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0' && errno == 0 && value >= low && value <= high;
}

bool readNumber(const std::string& text, double low, double high, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan" and turns 1e999 into infinity; isfinite refuses all three,
    // so errno is not needed here.
    return !text.empty() && *end == '\0' && std::isfinite(value) && value >= low && value <= high;
}

bool readModeRule(const std::string& text, ModeRule& rule)
{
    // The name ends at the first colon: "S:50" gives S and 50, "A:B:5" leaves "B:5" as the count
    // and fails, and so do ":50" and "S:". The upper bound INT32_MAX keeps the cast below
    // lossless.
    const size_t colon = text.find(':');
    long last = 0;
    if (colon == std::string::npos || colon == 0 || !readCount(text.substr(colon + 1), 1, INT32_MAX, last))
        return false;
    rule = {text.substr(0, colon), int32_t(last)};
    return true;
}

} // namespace

bool ServiceConfig::knowsGame(const std::string& game) const
{
    for (const std::string& known : games) {
        if (known == game)
            return true;
    }
    return false;
}

// The first rule of a name wins when --mode gave it twice. The pointer leads into modes, so it
// holds only until that vector is changed.
const ModeRule* ServiceConfig::findMode(const std::string& mode) const
{
    for (const ModeRule& rule : modes) {
        if (rule.name == mode)
            return &rule;
    }
    return nullptr;
}

bool takeTokenKey(const std::string& text, const std::string& source, std::string& key, std::string& error,
                  std::vector<std::string>& warnings)
{
    const std::string line = text.substr(0, text.find_first_of("\r\n"));
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) {
        error = source + " holds no key on its first line";
        return false;
    }
    // For " ab " first is 1 and the last non-blank is at 2, so 2 + 1 - 1 = 2 characters are kept.
    // key is assigned only past the check above, so a line without a key leaves the caller's value
    // as it was.
    key = line.substr(first, line.find_last_not_of(" \t") + 1 - first);
    if (key.size() != line.size())
        warnings.push_back("blanks at the ends of the key in " + source +
                           " are no part of it; the game's ScoreTokenKey must be the key without them");
    std::string odd;
    if (key.rfind("\xEF\xBB\xBF", 0) == 0)
        odd = "a byte-order mark at its start";
    if (key.find("\xA0") != std::string::npos)
        odd += std::string(odd.empty() ? "" : ", ") + "a no-break space";
    size_t outside = 0;
    for (const char c : key)
        outside += static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E ? 1 : 0;
    if (outside > 0)
        warnings.push_back("the key in " + source + " holds " + std::to_string(outside) +
                           (outside == 1 ? " byte" : " bytes") + " outside printable ASCII" +
                           (odd.empty() ? "" : " (" + odd + ")") +
                           ": the game's ScoreTokenKey must hold the same bytes, or every submission is "
                           "refused with 403; write the key as plain ASCII");
    return true;
}

bool readTokenKeyFile(const std::string& path, std::string& key, std::string& error,
                      std::vector<std::string>& warnings)
{
    int openError = 0;
    const int fd = os::openRegular(path.c_str(), O_RDONLY, 0, openError);
    if (fd < 0) {
        if (openError == EISDIR)
            error = "the token key file " + path + " is a folder: give the file that holds the key on its first line";
        else if (openError == EINVAL)
            error = "the token key file " + path +
                    " is no regular file (a pipe or a device): give the file that holds the key on its first line";
        else
            error = "cannot read the token key file " + path + ": " + std::strerror(openError);
        return false;
    }
    struct stat status {};
    // The mode is asked of the open descriptor, so it belongs to the file that is read even if the
    // path is renamed meanwhile. Execute bits are not looked at: 0640 warns, 0711 does not. A
    // failing fstat only drops the warning.
    if (::fstat(fd, &status) == 0 && (status.st_mode & (S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH))) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", unsigned(status.st_mode & 07777));
        warnings.push_back("the token key file " + path + " has mode " + mode +
                           ": its group or other users can read or change it; make it private with chmod 600");
    }
    // Only the first line is read, and no further than a key may reach.
    std::string text;
    // Kept aside because close may change errno before the message is built.
    int readError = 0;
    char buffer[512];
    // After exactly 4096 bytes without a line end the loop reads once more, since only a further
    // byte tells a line of the greatest length from one too long; text holds 4096 + 512 bytes at
    // most.
    while (text.size() <= kMaxKeyLineBytes && text.find_first_of("\r\n") == std::string::npos) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            readError = errno;
        if (got <= 0)
            break;
        text.append(buffer, size_t(got));
    }
    ::close(fd);
    // Bytes read before the error are dropped: a key cut short would otherwise pass as a whole
    // one.
    if (readError != 0) {
        error = "cannot read the token key file " + path + ": " + std::strerror(readError);
        return false;
    }
    // min turns npos into the text's length. A line end at index 4096 means a line of 4096 bytes,
    // which passes; one at 4097 does not.
    if (std::min(text.find_first_of("\r\n"), text.size()) > kMaxKeyLineBytes) {
        error = "the first line of the token key file " + path + " is longer than " +
                std::to_string(kMaxKeyLineBytes) + " bytes: it holds no key";
        return false;
    }
    return takeTokenKey(text, "the token key file " + path, key, error, warnings);
}

// On false the configuration may hold the options read so far, so a caller must not use it. An
// option given twice takes its last value, except --game and --mode, which add up.
bool parseCommandLine(const std::vector<std::string>& args, ServiceConfig& config, std::string& error)
{
    std::string keyFile;
    bool gamesGiven = false;
    bool modesGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        // Returns before the checks for --db and the key, so help and version work alone; a fault
        // in an earlier argument is still reported first.
        if (option == "--help" || option == "-h") {
            config.helpAsked = true;
            return true;
        }
        if (option == "--version") {
            config.versionAsked = true;
            return true;
        }
        if (option == "--token-key") {
            error = "--token-key is not taken: a key on the command line is readable by every local user; use "
                    "--token-key-file or the environment variable SCORESERVER_TOKEN_KEY";
            return false;
        }
        // Every option below needs a value, so an unknown option standing last also ends here,
        // hence a message that names both cases.
        if (i + 1 >= args.size()) {
            error = "unknown option or missing value: " + option;
            return false;
        }
        const std::string& value = args[++i];
        long count = 0;
        double number = 0.0;
        ModeRule rule;
        if (option == "--db") {
            config.databasePath = value;
        } else if (option == "--listen") {
            config.listen = value;
        } else if (option == "--log") {
            config.logPath = value;
        } else if (option == "--token-key-file") {
            keyFile = value;
        } else if (option == "--game") {
            // The first --game drops the built-in list and later ones add to it: "--game A --game
            // B" keeps A and B without WZLD, and no --game keeps WZLD. --mode below works the same
            // way.
            if (!gamesGiven)
                config.games.clear();
            gamesGiven = true;
            if (value.empty()) {
                error = "--game needs a game id";
                return false;
            }
            config.games.push_back(value);
        } else if (option == "--mode") {
            if (!readModeRule(value, rule)) {
                error = "--mode needs NAME:LAST_LEVEL with a last level of at least 1, not " + value;
                return false;
            }
            if (!modesGiven)
                config.modes.clear();
            modesGiven = true;
            config.modes.push_back(rule);
        } else if (option == "--request-timeout") {
            if (!readNumber(value, 0.05, 3600.0, number)) {
                error = "--request-timeout needs seconds between 0.05 and 3600, not " + value;
                return false;
            }
            // 0.05 becomes 50 and 3600 becomes 3600000, well inside int32_t; lround keeps a
            // product that falls a hair under a whole number from losing a millisecond.
            config.requestTimeoutMilliseconds = int32_t(std::lround(number * 1000.0));
        } else if (option == "--idle-timeout") {
            if (!readNumber(value, 0.05, 3600.0, number)) {
                error = "--idle-timeout needs seconds between 0.05 and 3600, not " + value;
                return false;
            }
            config.idleTimeoutMilliseconds = int32_t(std::lround(number * 1000.0));
        } else if (option == "--requests-per-connection") {
            if (!readCount(value, 1, 100000, count)) {
                error = "--requests-per-connection needs a number from 1 to 100000, not " + value;
                return false;
            }
            config.requestsPerConnection = int32_t(count);
        } else if (option == "--event-loops") {
            if (!readCount(value, 1, 64, count)) {
                error = "--event-loops needs a number from 1 to 64, not " + value;
                return false;
            }
            config.eventLoops = int32_t(count);
        } else if (option == "--max-connections" || option == "--peer-connections") {
            if (!readCount(value, 1, 100000, count)) {
                error = option + " needs a number from 1 to 100000, not " + value;
                return false;
            }
            (option == "--max-connections" ? config.maxConnections : config.peerConnections) = size_t(count);
        } else if (option == "--peer-submits-per-minute") {
            // The lower bound keeps the rate off zero, as the wait for the next submission is 60 /
            // rate seconds: 60000 s at 0.001.
            if (!readNumber(value, 0.001, 1e9, number)) {
                error = "--peer-submits-per-minute needs a number above 0, not " + value;
                return false;
            }
            config.peerSubmitsPerMinute = number;
        } else if (option == "--peer-submit-burst" || option == "--peer-request-burst") {
            if (!readCount(value, 1, 1000000, count)) {
                error = option + " needs a number from 1 to 1000000, not " + value;
                return false;
            }
            (option == "--peer-submit-burst" ? config.peerSubmitBurst : config.peerRequestBurst) = int32_t(count);
        } else if (option == "--peer-requests-per-minute") {
            if (!readNumber(value, 0.001, 1e9, number)) {
                error = "--peer-requests-per-minute needs a number above 0, not " + value;
                return false;
            }
            config.peerRequestsPerMinute = number;
        } else if (option == "--token-retention-days") {
            if (!readCount(value, 1, 36500, count)) {
                error = "--token-retention-days needs a number from 1 to 36500, not " + value;
                return false;
            }
            config.tokenRetentionDays = int32_t(count);
        } else {
            error = "unknown option: " + option;
            return false;
        }
    }
    if (config.databasePath.empty()) {
        error = "--db FILE is required";
        return false;
    }
    if (!keyFile.empty()) {
        if (!readTokenKeyFile(keyFile, config.tokenKey, error, config.warnings))
            return false;
        config.tokenKeySource = "file " + keyFile;
    } else if (const char* key = std::getenv(kTokenKeyVariable)) {
        // Set but empty is an error, so a variable that was left unfilled does not quietly select
        // the built-in key.
        if (*key == '\0') {
            error = std::string(kTokenKeyVariable) + " is set but empty";
            return false;
        }
        config.tokenKeySource = std::string("environment variable ") + kTokenKeyVariable;
        if (!takeTokenKey(key, "the " + config.tokenKeySource, config.tokenKey, error, config.warnings))
            return false;
    }
    return true;
}

} // namespace scoreserver
