#pragma once
// What an operator sets for the score service: where it keeps its rows and its log, where it listens, the
// games and modes it keeps tables for (with the last level of each mode), the token key and the limits that
// keep one client from holding the service. Read from the command line and, for the key, a file or the
// environment, never the command line, where every local user could read it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/app/scores/ScoreToken.h"

namespace scoreserver {

struct ModeRule {
    std::string name;
    int32_t lastLevel = 0;
};

constexpr const char* kTokenKeyVariable = "SCORESERVER_TOKEN_KEY";
// A key is a short line: a longer first line is no key file's but a data file given by mistake.
constexpr size_t kMaxKeyLineBytes = 4096;

struct ServiceConfig {
    std::string databasePath;
    std::string listen = "127.0.0.1:8642";
    std::string logPath;
    std::string tokenKey = game::kDefaultScoreTokenKey;
    std::string tokenKeySource = "built-in default";
    std::vector<std::string> games{"WZLD"};
    // The levels of the shipped manifests: 50 in the normal run, 30 in the retro run.
    std::vector<ModeRule> modes{{"S", 50}, {"R", 30}};
    // From accept (on a kept connection, from a further request's first byte) to a complete request head,
    // and from a ready reply to its last byte sent.
    int32_t requestTimeoutMilliseconds = 10000;
    // A connection kept open after a reply waits this long for the next request; it answers this many
    // requests at most. Idle kept connections give way to new ones when the service is full.
    int32_t idleTimeoutMilliseconds = 5000;
    int32_t requestsPerConnection = 100;
    // Threads that read requests and send replies; one more stores submissions.
    int32_t eventLoops = 4;
    size_t maxConnections = 512;
    size_t peerConnections = 16;
    // Submissions of one peer: a burst, then one more every 60 / rate seconds.
    double peerSubmitsPerMinute = 6.0;
    int32_t peerSubmitBurst = 10;
    // Requests of any kind of one peer, the same way: past them a request is refused and its connection closed.
    double peerRequestsPerMinute = 60.0;
    int32_t peerRequestBurst = 60;
    // A connection is closed after this many refused requests in a row.
    int32_t refusalsPerConnection = 8;
    // An accepted token is kept this long (and only the newest kTokenLimit are kept); a later replay of it
    // stores nothing either, since a player's row only ever rises.
    int32_t tokenRetentionDays = 30;

    // Asked for on the command line: print the usage or the version and stop.
    bool helpAsked = false;
    bool versionAsked = false;
    // What the operator should hear of (a key file its group or others can read, a key with blanks at its
    // ends or bytes outside printable ASCII), for stderr and the log.
    std::vector<std::string> warnings;

    bool knowsGame(const std::string& game) const;
    const ModeRule* findMode(const std::string& mode) const;
};

// Fills the configuration from the arguments (without the program's name) and the environment; false with
// the reason in error.
bool parseCommandLine(const std::vector<std::string>& args, ServiceConfig& config, std::string& error);

// The key from the first line of a key file's text or of the environment variable's value, read by one rule:
// the line end and the blanks at either end are no part of it (a value in the game's settings file cannot
// hold a blank unless it is written %20), and the key is taken as it is otherwise. Dropped blanks, and bytes
// outside printable ASCII (a byte-order mark, a no-break space), are warned of: the game's key must hold the
// same bytes, or every submission is refused. False with the reason in error when the line holds no key. The
// source names where the text came from, for the messages ("the token key file F").
bool takeTokenKey(const std::string& text, const std::string& source, std::string& key, std::string& error,
                  std::vector<std::string>& warnings);

// The key from a file by that rule; false with the reason in error. Only a regular file is taken, opened
// without waiting on a pipe, and read no further than its first line, which holds at most kMaxKeyLineBytes. A
// file its group or other users may read or change is taken with a warning, as ssh warns of such a key.
bool readTokenKeyFile(const std::string& path, std::string& key, std::string& error,
                      std::vector<std::string>& warnings);

extern const char* const kUsage;
extern const char* const kVersion;

} // namespace scoreserver
