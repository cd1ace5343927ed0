// A flow state that switches to another inside its own update or command handler keeps running to the
// end of that call: the holder holds it for the call. Under ASan a freed state here is a use after free.

#include <gtest/gtest.h>

#include <string>

#include "game/app/state/GameState.h"

namespace {

using game::FlowStateHolder;

class SwitchingState : public game::GameState {
public:
    SwitchingState(FlowStateHolder& holder, int32_t& exits)
        : GameState(nullptr)
        , m_holder(holder)
        , m_exits(exits)
    {
    }

    void exit() override { ++m_exits; }
    void update(const engine::FrameEvent&) override { switchAndCount(); }
    void onCommand(const std::string&) override { switchAndCount(); }

    int32_t calls = 0;

private:
    void switchAndCount()
    {
        m_holder.setState(new game::GameState(nullptr));
        // Touches this state after the holder let go of it.
        ++calls;
        m_label = "done " + std::to_string(calls);
    }

    FlowStateHolder& m_holder;
    int32_t& m_exits;
    std::string m_label;
};

TEST(FlowSwitch, AStateThatSwitchesInsideUpdateOrHandleOutlivesTheCall)
{
    for (const bool byCommand : {false, true}) {
        SCOPED_TRACE(byCommand ? "handle" : "update");
        FlowStateHolder holder;
        int32_t exits = 0;
        holder.setState(new SwitchingState(holder, exits));
        if (byCommand)
            holder.handle("next");
        else
            holder.update(engine::FrameEvent{});
        EXPECT_EQ(exits, 1);
        EXPECT_EQ(dynamic_cast<SwitchingState*>(holder.currentState()), nullptr);
    }
}

} // namespace
