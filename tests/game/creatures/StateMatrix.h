#pragma once
// The monsters' state matrix as their tests walk it: each row starts a monster in one of its states, acts
// on it with a zap, a bomb's blast or ice, and names the state that follows.

#include <string>

#include "game/creatures/Monster.h"

namespace test {

enum class Act { Zap, Blast, Freeze };

template <class State>
struct MatrixCase {
    State start;
    Act act;
    State expected;
};

inline void actOn(game::Monster& monster, Act act)
{
    if (act == Act::Zap)
        monster.zap();
    else if (act == Act::Blast)
        monster.blast();
    else
        monster.freeze();
}

inline const char* actName(Act act)
{
    return act == Act::Zap ? "zap" : act == Act::Blast ? "blast" : "freeze";
}

// The trace line of a row whose states have no names of their own.
template <class State>
std::string caseName(const MatrixCase<State>& row)
{
    return std::to_string(static_cast<int>(row.start)) + " " + actName(row.act);
}

} // namespace test
