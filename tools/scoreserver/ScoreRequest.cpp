#include "ScoreRequest.h"

#include <map>
#include <vector>

#include "ScoreDatabase.h"
#include "game/app/ScoreToken.h"

namespace scoreserver {

namespace {

constexpr size_t kMaxValueBytes = 256;
constexpr size_t kMaxGameBytes = 32;
constexpr size_t kMaxTokenBytes = 32;

struct Refusal {
    int status;
    std::string reason;
};

std::string httpReply(int status, const char* statusText, const std::string& type, const std::string& body)
{
    return "HTTP/1.1 " + std::to_string(status) + " " + statusText + "\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

std::string refusalReply(const Refusal& refusal)
{
    const char* text = refusal.status == 403   ? "Forbidden"
                       : refusal.status == 404 ? "Not Found"
                       : refusal.status == 405 ? "Method Not Allowed"
                       : refusal.status == 431 ? "Request Header Fields Too Large"
                       : refusal.status == 500 ? "Internal Server Error"
                                               : "Bad Request";
    return httpReply(refusal.status, text, "text/plain", refusal.reason + "\n");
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

bool percentDecode(const std::string& text, std::string& out)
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
bool parseQuery(const std::string& query, std::map<std::string, std::string>& values, Refusal& refusal)
{
    if (query.empty())
        return true;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string pair = query.substr(start, end - start);
        const size_t equals = pair.find('=');
        std::string key;
        std::string value;
        if (equals == std::string::npos || !percentDecode(pair.substr(0, equals), key) ||
            !percentDecode(pair.substr(equals + 1), value)) {
            refusal = {400, "malformed query"};
            return false;
        }
        if (value.size() > kMaxValueBytes) {
            refusal = {400, "value too long: " + key};
            return false;
        }
        if (!values.emplace(key, value).second) {
            refusal = {400, "repeated key: " + key};
            return false;
        }
        start = end + 1;
    }
    return true;
}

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

// Decimal digits only, at least 1 and within 32 bits.
bool readPoints(const std::string& text, int32_t& points)
{
    uint32_t value = 0;
    if (!game::readScoreDecimal(text, value) || value < 1 || value > uint32_t(INT32_MAX))
        return false;
    points = int32_t(value);
    return true;
}

std::string tableDocument(const std::vector<ScoreRow>& rows, int32_t highlight)
{
    std::string body = "<?xml version=\"1.0\"?>\n<highscores>\n";
    int32_t rank = 0;
    for (const ScoreRow& row : rows) {
        body += "<entry><name>" + escapeXml(row.name) + "</name><score>" + std::to_string(row.points) +
                "</score><level>" + std::to_string(row.level) + "</level><rank>" + std::to_string(++rank) +
                "</rank></entry>\n";
    }
    if (highlight > 0)
        body += "<highlight>" + std::to_string(highlight) + "</highlight>\n";
    return body + "</highscores>\n";
}

bool answer(const std::string& head, ScoreDatabase& database, const ServiceConfig& config, std::string& reply,
            Refusal& refusal)
{
    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd);
    const size_t firstBlank = line.find(' ');
    const size_t secondBlank = firstBlank == std::string::npos ? std::string::npos : line.find(' ', firstBlank + 1);
    if (secondBlank == std::string::npos || line.compare(secondBlank + 1, 5, "HTTP/") != 0) {
        refusal = {400, "malformed request line"};
        return false;
    }
    if (line.compare(0, firstBlank, "GET") != 0) {
        refusal = {405, "only GET is answered"};
        return false;
    }
    const std::string target = line.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    const size_t question = target.find('?');
    const std::string path = target.substr(0, question);
    const bool submit = path == "/addglobalhs.jsp";
    if (!submit && path != "/globalhs.jsp") {
        refusal = {404, "no such page"};
        return false;
    }
    std::map<std::string, std::string> values;
    if (question != std::string::npos && !parseQuery(target.substr(question + 1), values, refusal))
        return false;
    std::string game;
    std::string mode;
    if (!required(values, "game", kMaxGameBytes, game, refusal) || !required(values, "mode", 1, mode, refusal))
        return false;
    if (mode != "S" && mode != "R") {
        refusal = {400, "unknown mode"};
        return false;
    }
    int32_t highlight = 0;
    if (submit) {
        std::string name;
        std::string token;
        std::string pointsText;
        if (!required(values, "name", game::kScoreNameLimit, name, refusal) ||
            !required(values, "score", kMaxTokenBytes, token, refusal) ||
            !required(values, "s", kMaxValueBytes, pointsText, refusal))
            return false;
        if (game::cleanScoreName(name) != name) {
            refusal = {400, "the name holds control bytes"};
            return false;
        }
        int32_t points = 0;
        if (!readPoints(pointsText, points)) {
            refusal = {400, "points must be a whole number of at least 1"};
            return false;
        }
        int32_t level = 0;
        if (!game::readScoreToken(config.tokenKey, token, game, name, points, level)) {
            refusal = {403, "bad token"};
            return false;
        }
        highlight = database.submit(game, mode, {name, points, level});
        if (highlight == 0) {
            refusal = {500, "the score could not be stored"};
            return false;
        }
    }
    reply = httpReply(200, "OK", "text/xml", tableDocument(database.table(game, mode, kTableRows), highlight));
    return true;
}

} // namespace

std::string escapeXml(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '\'')
            out += "&apos;";
        else if (byte > 127)
            out += "&#" + std::to_string(byte) + ";";
        else if (byte >= 32 && byte != 127)
            out += c;
    }
    return out;
}

std::string headTooLargeReply()
{
    return refusalReply({431, "request head too large"});
}

std::string answerRequest(const std::string& head, ScoreDatabase& database, const ServiceConfig& config)
{
    std::string reply;
    Refusal refusal;
    if (!answer(head, database, config, reply, refusal))
        return refusalReply(refusal);
    return reply;
}

} // namespace scoreserver
