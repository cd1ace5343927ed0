#pragma once
// One request of the score service, read from its head: exactly "GET /globalhs.jsp" (game, mode) and
// "GET /addglobalhs.jsp" (game, mode, name, score token, points s), the target in origin form or in absolute
// form naming the Host. A submission is checked for what a real
// run can send: a configured game and mode, a name of 1 to 64 bytes without control bytes or bytes the code
// page leaves undefined, points of 1 to 2^31 - 1, a token made with the key and a level from 1 to the
// mode's last. Anything else is refused with a 4xx status and its reason.
//
// Text on the wire is Windows-1252, the game's own code page: the query's values are its bytes,
// percent-encoded, and the reply document declares encoding="windows-1252" and carries the name bytes as
// they are (only & < > escaped).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ScoreDatabase.h"

namespace scoreserver {

struct ServiceConfig;

constexpr size_t kMaxHeadBytes = 8 * 1024;
constexpr int32_t kTableRows = 201;

enum class RequestKind { Unknown, Fetch, Submit };

struct Refusal {
    int status = 0;
    std::string reason;
};

struct ScoreRequest {
    RequestKind kind = RequestKind::Unknown;
    // The client may send another request on the connection: HTTP/1.1 without "Connection: close" or
    // HTTP/1.0 with "Connection: keep-alive", and no body, which this service never reads.
    bool keepAlive = false;
    // A HEAD request, whose reply carries no body.
    bool head = false;
    Submission submission;
};

// Reads a complete head (up to its blank line). The kind is set as soon as the request line is read, so that
// a refused submission still counts as one, and keepAlive once the header lines are read: a head whose
// lines another reader could take otherwise never keeps the connection. False with the refusal filled in.
bool parseRequest(std::string_view head, const ServiceConfig& config, ScoreRequest& request, Refusal& refusal);

const char* kindName(RequestKind kind);

// True when the bytes hold a line feed without a carriage return before it, or a carriage return followed by
// another byte: a head that is not read as it was sent, refused at once rather than waited for.
bool holdsBareLineBreak(std::string_view bytes);

// The "entry" elements of a table, best first, ranked from 1.
std::string tableEntries(const std::vector<ScoreRow>& rows);
// The whole HTTP reply of a table document; no "highlight" element when highlight is 0. A kept reply says
// that the connection stays open, any other that it closes.
std::string tableReply(const std::string& entries, int32_t highlight, bool keep);
// The whole HTTP reply of a refusal; 429 and 503 say when to come back, 405 which method is answered.
std::string refusalReply(const Refusal& refusal, bool keep = false);
// The reply's head alone, as a HEAD request is answered, without a Content-Length: the length a GET would
// be answered with is another reply's.
std::string withoutBody(const std::string& reply);

// The text with & < > as entities and control bytes left out; every other byte stays as it is.
std::string escapeXml(const std::string& text);

// True for a byte Windows-1252 leaves without a character.
bool undefinedInCodePage(unsigned char byte);

} // namespace scoreserver
