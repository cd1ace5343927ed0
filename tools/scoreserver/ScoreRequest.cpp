/*
 * Turns the head of an HTTP request into a request for a score table or a submission, or into a
 * refusal with a status and a reason, and builds the text of the replies. parseRequest drives the
 * reading: request line, target, header lines, method, page, query values, and for a submission
 * the name, points, token and level. A step that fails fills the refusal and ends the reading, so
 * each later step may rely on what the earlier ones settled. The parts are views into the caller's
 * head until they are copied into the request, so the head must outlive the call. The functions
 * here keep no state between calls.
 */
#include "ScoreRequest.h"

#include <algorithm>
#include <map>

#include "ServiceConfig.h"
#include "game/app/scores/ScoreToken.h"

namespace scoreserver {

namespace {

constexpr size_t kMaxValueBytes = 256;
constexpr size_t kMaxTokenBytes = 32;

// 400 has no case of its own and takes the default. A status added elsewhere needs a case here, or
// it goes out with its own number beside the words "Bad Request".
const char* statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Bad Request";
    }
}

// The headers must be empty or end in a line break, as Content-Length is appended straight after
// them. withoutBody relies on this layout: Content-Length starts a line of its own, and the first
// blank line ends the head.
std::string httpReply(int status, const std::string& headers, const std::string& body, bool keep)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + statusText(status) + "\r\n" + headers
        + "Content-Length: " + std::to_string(body.size()) + "\r\nCache-Control: no-store\r\nConnection: "
        + (keep ? "keep-alive" : "close") + "\r\n\r\n" + body;
}

// Changes ASCII letters alone and does not depend on the locale; other bytes pass as they are.
char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    // Text that is empty or all blanks must end here: substr from npos would throw.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

bool sameLetters(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

bool holdsToken(std::string_view list, std::string_view token)
{
    // Looks through a comma-separated list item by item, ignoring case and blanks. For
    // "keep-alive, Close" and the token "close", the first comma is at 10, the next item starts at
    // 11, and " Close" trimmed matches. After the last item comma is the list's size, so start
    // passes it and the loop ends.
    size_t start = 0;
    while (start <= list.size()) {
        const size_t comma = std::min(list.find(',', start), list.size());
        if (sameLetters(trimmed(list.substr(start, comma - start)), token))
            return true;
        start = comma + 1;
    }
    return false;
}

// A byte a header name may hold (an HTTP token character).
bool nameByte(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
           std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool controlByte(char c)
{
    // Where char is signed, a byte above 127 would be negative and count as below 32; the cast
    // keeps accented letters from being taken for control bytes. A tab is let through, since it
    // may stand as a blank in a header value.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 32 && byte != '\t') || byte == 127;
}

// Checks the header lines after the request line, each "name: value" with a plain name, no control byte and
// no continuation, with one Host (none only in HTTP/1.0) and at most one plain Content-Length: what a
// proxy in front could read otherwise is refused, so that it never sees a request where this service sees
// another. Then whether the client means to send another request on the connection. A request that
// announces a body is answered and closed: the body is never read, so it could not be told from a next
// request.
struct HeaderFacts {
    bool keepAlive = false;
    bool hasHost = false;
    std::string_view host;
};

bool readHeaderLines(std::string_view head, bool http11, HeaderFacts& facts, Refusal& refusal)
{
    bool asksClose = false;
    bool asksKeep = false;
    bool body = false;
    int hosts = 0;
    int lengths = 0;
    // Starts at the line break that ends the request line. Each turn steps over a break, takes the
    // line up to the next one and leaves start there. The empty line ends the headers; without a
    // further break the last line runs to the end of the head.
    size_t start = head.find("\r\n");
    while (start != std::string_view::npos && start + 2 < head.size()) {
        start += 2;
        const size_t end = head.find("\r\n", start);
        const std::string_view line = head.substr(start, end - start);
        start = end;
        if (line.empty())
            break;
        if (std::any_of(line.begin(), line.end(), controlByte)) {
            refusal = {400, "a header line holds a control byte"};
            return false;
        }
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) {
            refusal = {400, "a header line without a name and a colon"};
            return false;
        }
        const std::string_view name = line.substr(0, colon);
        // This also refuses "Host : x", where a blank stands before the colon, and a continuation
        // line that happens to hold a colon, since its name would begin with a blank.
        if (!std::all_of(name.begin(), name.end(), nameByte)) {
            refusal = {400, "a header name holds a blank or a byte a name cannot hold"};
            return false;
        }
        const std::string_view value = trimmed(line.substr(colon + 1));
        if (sameLetters(name, "host")) {
            ++hosts;
            facts.host = value;
        } else if (sameLetters(name, "connection")) {
            // Gathered with "or", so that several Connection lines count together as one list
            // would.
            asksClose = asksClose || holdsToken(value, "close");
            asksKeep = asksKeep || holdsToken(value, "keep-alive");
        } else if (sameLetters(name, "content-length")) {
            ++lengths;
            if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos) {
                refusal = {400, "a Content-Length that is not a number"};
                return false;
            }
            // The digits are never turned into a number, so no length can overflow: "000" means no
            // body, "0012" means one.
            body = body || value.find_first_not_of('0') != std::string_view::npos;
        } else if (sameLetters(name, "transfer-encoding")) {
            body = true;
        }
    }
    if (hosts > 1) {
        refusal = {400, "more than one Host header"};
        return false;
    }
    if (http11 && hosts == 0) {
        refusal = {400, "an HTTP/1.1 request without a Host header"};
        return false;
    }
    if (lengths > 1) {
        refusal = {400, "more than one Content-Length header"};
        return false;
    }
    facts.hasHost = hosts == 1;
    // A close wins over a keep-alive sent with it. HTTP/1.1 stays open unless asked to close,
    // HTTP/1.0 closes unless asked to stay, and an announced body closes either way.
    facts.keepAlive = !asksClose && (http11 || asksKeep) && !body;
    return true;
}

// The host and port of an authority, the port left out where it is the scheme's default.
std::string_view withoutDefaultPort(std::string_view authority, std::string_view defaultPort)
{
    // The last colon may belong to an IPv6 address and not to a port: in "[::1]" a bracket follows
    // it, so the text is kept whole, while "[::1]:80" with the default "80" becomes "[::1]".
    const size_t colon = authority.rfind(':');
    if (colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos &&
        authority.substr(colon + 1) == defaultPort)
        return authority.substr(0, colon);
    return authority;
}

// An absolute-form target ("http://host/path?query") as its scheme, its authority and the rest; false when
// the target is in origin form ("/path?query") or names no plain host.
struct AbsoluteForm {
    // Stays false for a target in origin form; the other members are then empty and
    // sameHostAsHeader has nothing to compare.
    bool taken = false;
    std::string_view defaultPort;
    std::string_view authority;
};

bool splitAbsoluteForm(std::string_view& target, AbsoluteForm& form, Refusal& refusal)
{
    const size_t schemeEnd = target.find("://");
    // The leading slash is looked at as well, because "://" may also stand inside the query of an
    // origin-form target.
    if (target.empty() || target[0] == '/' || schemeEnd == std::string_view::npos)
        return true;
    const std::string_view scheme = target.substr(0, schemeEnd);
    if (!sameLetters(scheme, "http") && !sameLetters(scheme, "https")) {
        refusal = {400, "a request target of an unknown scheme"};
        return false;
    }
    const std::string_view rest = target.substr(schemeEnd + 3);
    const size_t pathStart = std::min(rest.find_first_of("/?"), rest.size());
    form.authority = rest.substr(0, pathStart);
    if (form.authority.empty() || form.authority.find('@') != std::string_view::npos) {
        refusal = {400, "a request target without a plain host"};
        return false;
    }
    form.taken = true;
    form.defaultPort = sameLetters(scheme, "http") ? "80" : "443";
    // From here the target reads like one in origin form, so the caller splits path and query in
    // one way for both.
    target = rest.substr(pathStart);
    return true;
}

// An absolute-form target is taken when its host is the request's Host (or there is none, in HTTP/1.0): a
// proxy in front that read the one while this service read the other would pass a request to another host
// than the one it checked.
bool sameHostAsHeader(const AbsoluteForm& form, const HeaderFacts& facts, Refusal& refusal)
{
    if (!form.taken || !facts.hasHost ||
        sameLetters(withoutDefaultPort(form.authority, form.defaultPort),
                    withoutDefaultPort(facts.host, form.defaultPort)))
        return true;
    refusal = {400, "the request target names another host than the Host header"};
    return false;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes a key or a value, a plus becoming a blank: "%41" gives 4 * 16 + 1 = 65, the letter A. A
// percent sign without two hex digits after it fails, and out may then hold the part decoded so
// far. The result can hold any byte, zero included, so callers must check what they take from it.
bool percentDecode(std::string_view text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%') {
            if (i + 2 >= text.size())
                return false;
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0)
                return false;
            out += char(high * 16 + low);
            i += 2;
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return true;
}

// The query's values by key; false on a malformed pair, a repeated key or an oversized value.
bool parseQuery(std::string_view query, std::map<std::string, std::string>& values, Refusal& refusal)
{
    size_t start = 0;
    // The bound includes the size, so an empty query or one ending in "&" yields an empty pair:
    // for "a=1&" start becomes 4, the size, and the pair without "=" is refused as malformed.
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos)
            end = query.size();
        const std::string_view pair = query.substr(start, end - start);
        // Pairs and keys are split before decoding, so that an encoded "&" or "=" inside a value
        // stays part of it.
        const size_t equals = pair.find('=');
        std::string key;
        std::string value;
        if (equals == std::string_view::npos || !percentDecode(pair.substr(0, equals), key) ||
            !percentDecode(pair.substr(equals + 1), value)) {
            refusal = {400, "malformed query"};
            return false;
        }
        if (value.size() > kMaxValueBytes) {
            refusal = {400, "value too long: " + key};
            return false;
        }
        // Keys are compared once decoded, so "a" and "%61" are the same key. A repeat is refused,
        // as neither value could be preferred.
        if (!values.emplace(key, value).second) {
            refusal = {400, "repeated key: " + key};
            return false;
        }
        start = end + 1;
    }
    return true;
}

// An empty value counts as missing. The limit is in decoded bytes, and out is left as it was on
// failure.
bool required(const std::map<std::string, std::string>& values, const char* key, size_t limit, std::string& out,
              Refusal& refusal)
{
    const auto it = values.find(key);
    if (it == values.end() || it->second.empty()) {
        refusal = {400, std::string("missing value: ") + key};
        return false;
    }
    if (it->second.size() > limit) {
        refusal = {400, std::string("value too long: ") + key};
        return false;
    }
    out = it->second;
    return true;
}

bool usableName(const std::string& name)
{
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127 || undefinedInCodePage(byte))
            return false;
    }
    return true;
}

// Expects the game and mode already in the submission and known to the config. The token is
// checked against the game, name and points, so these must be filled before readScoreToken runs.
// The level is no query value: it is taken from what readScoreToken leaves in the submission, and
// so is checked last.
bool readSubmission(const std::map<std::string, std::string>& values, const ServiceConfig& config,
                    Submission& submission, Refusal& refusal)
{
    std::string pointsText;
    if (!required(values, "name", game::kScoreNameLimit, submission.name, refusal) ||
        !required(values, "score", kMaxTokenBytes, submission.token, refusal) ||
        !required(values, "s", kMaxValueBytes, pointsText, refusal))
        return false;
    if (!usableName(submission.name)) {
        refusal = {400, "the name holds a control byte or a byte without a character in windows-1252"};
        return false;
    }
    uint32_t points = 0;
    // The upper bound keeps the cast below exact: 2147483648 fits the unsigned value but not
    // int32_t.
    if (!game::readScoreDecimal(pointsText, points) || points < 1 || points > uint32_t(INT32_MAX)) {
        refusal = {400, "points must be a whole number from 1 to 2147483647"};
        return false;
    }
    submission.points = int32_t(points);
    if (!game::readScoreToken(config.tokenKey, submission.token, submission.game, submission.name,
                              submission.points, submission.level)) {
        refusal = {403, "bad token"};
        return false;
    }
    // Used without a null check because parseRequest has already refused a mode that findMode does
    // not know.
    const ModeRule* rule = config.findMode(submission.mode);
    if (submission.level < 1 || submission.level > rule->lastLevel) {
        refusal = {400, "level " + std::to_string(submission.level) + " is outside 1 to " +
                            std::to_string(rule->lastLevel) + " of mode " + submission.mode};
        return false;
    }
    return true;
}

} // namespace

// A line feed at the very start counts as bare, so the bytes must not begin in the middle of a
// line break. A carriage return as the last byte does not count, since its line feed may still be
// on the way: "a\r" gives false, "a\rb" true.
bool holdsBareLineBreak(std::string_view bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r'))
            return true;
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] != '\n')
            return true;
    }
    return false;
}

// These are the bytes windows-1252 gives no character. The table reply declares that encoding, so
// a name holding one could not be shown as text.
bool undefinedInCodePage(unsigned char byte)
{
    return byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
}

const char* kindName(RequestKind kind)
{
    switch (kind) {
    case RequestKind::Fetch: return "fetch";
    case RequestKind::Submit: return "submit";
    default: return "other";
    }
}

// The order decides what a refused request still tells the caller. The method flag and the kind
// are set before the headers are read, so later refusals carry them. keepAlive is written only
// once the header lines and the host have passed; a refusal before that leaves it as the caller
// set it.
bool parseRequest(std::string_view head, const ServiceConfig& config, ScoreRequest& request, Refusal& refusal)
{
    const std::string_view line = head.substr(0, head.find("\r\n"));
    const size_t firstBlank = line.find(' ');
    const size_t secondBlank = firstBlank == std::string_view::npos ? firstBlank : line.find(' ', firstBlank + 1);
    // The version is everything after the second blank, so a target with a blank in it fails here:
    // "GET /a b HTTP/1.1" leaves "b HTTP/1.1".
    if (secondBlank == std::string_view::npos ||
        (line.substr(secondBlank + 1) != "HTTP/1.1" && line.substr(secondBlank + 1) != "HTTP/1.0")) {
        refusal = {400, "malformed request line"};
        return false;
    }
    const std::string_view method = line.substr(0, firstBlank);
    // HEAD is refused below like other methods but GET; the flag is kept because a reply to HEAD
    // must carry no body.
    request.head = method == "HEAD";
    std::string_view target = line.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    AbsoluteForm form;
    if (!splitAbsoluteForm(target, form, refusal))
        return false;
    const size_t question = target.find('?');
    const std::string_view path = target.substr(0, question);
    // The path is compared byte for byte, without decoding: another case or a percent-encoded
    // letter names no page.
    if (path == "/addglobalhs.jsp")
        request.kind = RequestKind::Submit;
    else if (path == "/globalhs.jsp")
        request.kind = RequestKind::Fetch;
    if (std::any_of(line.begin(), line.end(), controlByte)) {
        refusal = {400, "the request line holds a control byte"};
        return false;
    }
    HeaderFacts facts;
    if (!readHeaderLines(head, line.substr(secondBlank + 1) == "HTTP/1.1", facts, refusal))
        return false;
    if (!sameHostAsHeader(form, facts, refusal))
        return false;
    request.keepAlive = facts.keepAlive;
    // Checked after the headers, so that a wrong method or page can be answered without closing a
    // connection whose next request can still be found.
    if (method != "GET") {
        refusal = {405, "only GET is answered"};
        return false;
    }
    if (request.kind == RequestKind::Unknown) {
        refusal = {404, "no such page"};
        return false;
    }
    std::map<std::string, std::string> values;
    // Without a question mark the map stays empty, and the first required value is reported as
    // missing.
    if (question != std::string_view::npos && !parseQuery(target.substr(question + 1), values, refusal))
        return false;
    Submission& submission = request.submission;
    if (!required(values, "game", kMaxValueBytes, submission.game, refusal) ||
        !required(values, "mode", kMaxValueBytes, submission.mode, refusal))
        return false;
    if (!config.knowsGame(submission.game)) {
        refusal = {400, "unknown game"};
        return false;
    }
    if (!config.findMode(submission.mode)) {
        refusal = {400, "unknown mode"};
        return false;
    }
    // A fetch needs the game and mode alone; other keys in its query were parsed but are not
    // looked at.
    return request.kind == RequestKind::Fetch || readSubmission(values, config, submission, refusal);
}

// Keeps the head with its closing blank line. The Content-Length line is cut from the line break
// before it up to the one after it, so exactly one break remains between its neighbours.
std::string withoutBody(const std::string& reply)
{
    const size_t end = reply.find("\r\n\r\n");
    std::string head = end == std::string::npos ? reply : reply.substr(0, end + 4);
    const size_t length = head.find("\r\nContent-Length: ");
    if (length != std::string::npos)
        head.erase(length, head.find("\r\n", length + 2) - length);
    return head;
}

// For element text only: quotes are not escaped, so the result does not fit an attribute. Control
// bytes, tabs and line breaks among them, are dropped, and bytes above 127 pass unchanged in the
// encoding the reply declares.
std::string escapeXml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (byte >= 32 && byte != 127)
            out += c;
    }
    return out;
}

// The rank is the row's place in the list, so the rows must come best first and from the top of
// the table; rows with equal points still get different ranks.
std::string tableEntries(const std::vector<ScoreRow>& rows)
{
    std::string entries;
    int32_t rank = 0;
    for (const ScoreRow& row : rows) {
        entries += "<entry><name>" + escapeXml(row.name) + "</name><score>" + std::to_string(row.points) +
                   "</score><level>" + std::to_string(row.level) + "</level><rank>" + std::to_string(++rank) +
                   "</rank></entry>\n";
    }
    return entries;
}

// The entries go in as they are and must already be escaped, as tableEntries does. A highlight of
// 0, the rank of a row that did not enter the table, leaves the element out.
std::string tableReply(const std::string& entries, int32_t highlight, bool keep)
{
    std::string body = "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<highscores>\n";
    body += entries;
    if (highlight > 0)
        body += "<highlight>" + std::to_string(highlight) + "</highlight>\n";
    body += "</highscores>\n";
    return httpReply(200, "Content-Type: text/xml; charset=windows-1252\r\n", body, keep);
}

std::string refusalReply(const Refusal& refusal, bool keep)
{
    std::string headers = "Content-Type: text/plain; charset=us-ascii\r\n";
    if (refusal.status == 429 || refusal.status == 503)
        headers += "Retry-After: 10\r\n";
    // HTTP requires a 405 to name the methods that are allowed.
    if (refusal.status == 405)
        headers += "Allow: GET\r\n";
    return httpReply(refusal.status, headers, refusal.reason + "\n", keep);
}

} // namespace scoreserver
