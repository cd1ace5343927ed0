#pragma once
// One request of the score service, from its head to its reply: exactly "GET /globalhs.jsp" (game, mode)
// and "GET /addglobalhs.jsp" (game, mode, name, score token, points s); both answer the "highscores"
// document of the mode's table. Anything else, a missing or oversized value, a bad token, points below 1,
// an empty or too long name or an unknown mode is refused with a 4xx status.

#include <cstdint>
#include <string>

namespace scoreserver {

class ScoreDatabase;

constexpr size_t kMaxHeadBytes = 8 * 1024;
constexpr int32_t kTableRows = 201;

struct ServiceConfig {
    std::string tokenKey;
};

// The whole HTTP reply for a complete request head.
std::string answerRequest(const std::string& head, ScoreDatabase& database, const ServiceConfig& config);
// The reply for a head that grew past kMaxHeadBytes.
std::string headTooLargeReply();

// The text with & < > " ' as entities, bytes above 127 as "&#N;" and control bytes left out.
std::string escapeXml(const std::string& text);

} // namespace scoreserver
