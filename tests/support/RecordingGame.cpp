/*
 * Counts the kept commands that equal the action exactly, case included.
 */
#include "support/RecordingGame.h"

#include <algorithm>

namespace test {

int RecordingGame::count(const std::string& action) const
{
    return static_cast<int>(std::count(commands.begin(), commands.end(), action));
}

} // namespace test
