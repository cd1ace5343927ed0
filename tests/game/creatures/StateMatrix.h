#pragma once
// The monsters' state matrix as their tests walk it: each row starts a monster in one of its states, acts
// on it with a zap, a bomb's blast or ice, and names the state that follows.

#include <initializer_list>
#include <string>
#include <vector>

#include "game/creatures/Monster.h"

namespace test {

enum class Act { Zap, Blast, Freeze };

template <class State>
struct MatrixCase {
    State start;
    Act act;
    State expected;
};

// The fifteen rows of every monster with a bombed state, followed by the monster's own: a spawning monster
// takes nothing; a moving one is zapped, bombed or iced; zapped and bombed stay as they are; ice gives way to
// a zap and to nothing else.
template <class State>
std::vector<MatrixCase<State>> matrixWith(std::initializer_list<MatrixCase<State>> own = {})
{
    std::vector<MatrixCase<State>> rows = {
        { State::Spawn, Act::Zap, State::Spawn },
        { State::Spawn, Act::Blast, State::Spawn },
        { State::Spawn, Act::Freeze, State::Spawn },
        { State::Move, Act::Zap, State::Zapped },
        { State::Move, Act::Blast, State::Bombed },
        { State::Move, Act::Freeze, State::Iced },
        { State::Zapped, Act::Zap, State::Zapped },
        { State::Zapped, Act::Blast, State::Zapped },
        { State::Zapped, Act::Freeze, State::Zapped },
        { State::Bombed, Act::Zap, State::Bombed },
        { State::Bombed, Act::Blast, State::Bombed },
        { State::Bombed, Act::Freeze, State::Bombed },
        { State::Iced, Act::Zap, State::Zapped },
        { State::Iced, Act::Blast, State::Iced },
        { State::Iced, Act::Freeze, State::Iced },
    };
    rows.insert(rows.end(), own);
    return rows;
}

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
