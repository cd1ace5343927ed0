/*
 * Builds and checks the token that ties a score to its player, game and level. Both directions
 * compute the same two keyed digests: levelMix hides the level by XOR, and check covers every
 * value. The reader recovers the level first and then verifies it, so field order, seeds and
 * number formats must stay identical on both sides.
 */
#include "game/app/scores/ScoreToken.h"

#include <cstdio>

#include "engine/io/Md5.h"

namespace game {

namespace {

// Separates the fields inside a digest, so that moving bytes from one field into the next changes it.
constexpr unsigned char kFieldEnd = 0;
constexpr uint32_t kLevelMixSeed = 0x5C0DE001;
constexpr uint32_t kCheckSeed = 0x5C0DE002;

void addField(engine::Md5Context& context, const std::string& bytes)
{
    engine::md5Update(context, bytes.data(), bytes.size());
    engine::md5Update(context, &kFieldEnd, 1);
}

uint32_t finish(engine::Md5Context& context)
{
    engine::md5Final(context);
    const unsigned char* d = context.digest;
    // Assembled low byte first, so the number is the same on every machine: bytes 1, 2, 0, 0 give
    // 513.
    return uint32_t(d[0]) | uint32_t(d[1]) << 8 | uint32_t(d[2]) << 16 | uint32_t(d[3]) << 24;
}

std::string randomText(int32_t random)
{
    char text[8];
    // The second modulo brings negative input into range: -7 gives 993, and 1042 gives "042".
    // Three digits are what readScoreToken expects in front of the first separator.
    std::snprintf(text, sizeof text, "%03d", ((random % 1000) + 1000) % 1000);
    return text;
}

// Leaves the level out, because the reader must compute this value before it knows the level.
uint32_t levelMix(const std::string& key, const std::string& random, const std::string& gameId,
                  const std::string& name)
{
    engine::Md5Context context;
    engine::md5Init(context, kLevelMixSeed);
    addField(context, key);
    addField(context, random);
    addField(context, name);
    addField(context, gameId);
    addField(context, key);
    return finish(context);
}

uint32_t check(const std::string& key, const std::string& random, const std::string& gameId,
               const std::string& name, int32_t level, int32_t points)
{
    engine::Md5Context context;
    engine::md5Init(context, kCheckSeed);
    addField(context, key);
    addField(context, random);
    addField(context, name);
    addField(context, gameId);
    addField(context, std::to_string(level));
    addField(context, std::to_string(points));
    addField(context, key);
    return finish(context);
}

} // namespace

bool readScoreDecimal(const std::string& text, uint32_t& value)
{
    // Ten digits cannot overflow the 64-bit sum, so the 32-bit range needs checking only once,
    // after the loop.
    if (text.empty() || text.size() > 10)
        return false;
    uint64_t v = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + uint64_t(c - '0');
    }
    if (v > UINT32_MAX)
        return false;
    value = uint32_t(v);
    return true;
}

std::string cleanScoreName(const std::string& name)
{
    std::string out;
    for (const char c : name) {
        // Compared as unsigned, so bytes from 128 up, as in UTF-8 names, are not mistaken for
        // control bytes where char is signed.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127)
            continue;
        // Counts kept bytes only; skipped control bytes do not use up the limit.
        if (out.size() == kScoreNameLimit)
            break;
        out += c;
    }
    return out;
}

std::string makeScoreToken(const std::string& key, int32_t random, const std::string& gameId,
                           const std::string& name, int32_t level, int32_t points)
{
    const std::string r = randomText(random);
    // XOR with the same mix gives the level back, negative levels included.
    const uint32_t a = uint32_t(level) ^ levelMix(key, r, gameId, name);
    const uint32_t b = check(key, r, gameId, name, level, points);
    return r + kScoreTokenSeparator + std::to_string(a) + kScoreTokenSeparator + std::to_string(b);
}

bool readScoreToken(const std::string& key, const std::string& token, const std::string& gameId,
                    const std::string& name, int32_t points, int32_t& level)
{
    // The shortest token has three digits, a separator, one digit, a separator and one digit: 7
    // characters.
    if (token.size() < 7 || token[3] != kScoreTokenSeparator)
        return false;
    const size_t second = token.find(kScoreTokenSeparator, 4);
    uint32_t random = 0;
    uint32_t a = 0;
    uint32_t b = 0;
    // A third separator would fall into the last field, where readScoreDecimal refuses it.
    if (second == std::string::npos || !readScoreDecimal(token.substr(0, 3), random) ||
        !readScoreDecimal(token.substr(4, second - 4), a) || !readScoreDecimal(token.substr(second + 1), b))
        return false;
    // The digests take the digits as text, so "007" must keep its zeros and not become 7.
    const std::string r = token.substr(0, 3);
    const auto recovered = int32_t(a ^ levelMix(key, r, gameId, name));
    // A wrong key or a changed value gives another digest, and level is then left untouched.
    if (check(key, r, gameId, name, recovered, points) != b)
        return false;
    level = recovered;
    return true;
}

} // namespace game
