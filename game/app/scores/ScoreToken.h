#pragma once
// What the game and our score service agree on: the longest player name a table keeps, and the check token
// that goes with a submission. The token is "RRR", a separator, A, the separator, B: RRR a fresh random
// number 000-999, A the level mixed with a keyed digest of (random, name, game id), from which the service
// recovers the level, and B a keyed digest of all five values, by which it tells that nothing was altered.
// The key is a setting on both sides; kDefaultScoreTokenKey is the built-in value.

#include <cstddef>
#include <cstdint>
#include <string>

namespace game {

constexpr size_t kScoreNameLimit = 64;
constexpr char kScoreTokenSeparator = 'x';
constexpr int32_t kScoreTokenRandomMax = 999;
constexpr const char* kDefaultScoreTokenKey = "OttumDash-scores-7f3a91c2";

// The name without control bytes (below 32 and 127), cut to kScoreNameLimit bytes.
std::string cleanScoreName(const std::string& name);

// A plain decimal number of one to ten digits that fits 32 bits, as the token's fields and the points are
// written; no sign, blank or other byte.
bool readScoreDecimal(const std::string& text, uint32_t& value);

// The token for one submission; random is taken modulo 1000.
std::string makeScoreToken(const std::string& key, int32_t random, const std::string& gameId,
                           const std::string& name, int32_t level, int32_t points);

// Checks a submitted token against the values that came with it; true with the level the token carries.
bool readScoreToken(const std::string& key, const std::string& token, const std::string& gameId,
                    const std::string& name, int32_t points, int32_t& level);

} // namespace game
