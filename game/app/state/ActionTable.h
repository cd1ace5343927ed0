#pragma once
// A flow state's screen actions: one row per action its screens fire, naming the handler that answers it.
// The state dispatches through its table, and the shipped-layout test reads the same table.

#include <span>
#include <string>
#include <string_view>

namespace game {

template <class State>
struct ActionRow {
    std::string_view action;
    void (*handler)(State& state, const std::string& action);
};

template <class State>
using ActionTable = std::span<const ActionRow<State>>;

// Runs the handler of the action's row; false when the table has no row for it.
template <class State>
bool dispatchAction(ActionTable<State> table, State& state, const std::string& action)
{
    for (const ActionRow<State>& row : table) {
        if (row.action == action) {
            row.handler(state, action);
            return true;
        }
    }
    return false;
}

} // namespace game
