#pragma once
// The play-flow states that devices start: the sorter's, which runs only the followers and the sorter
// until the sort is done, and the colour pop's, which releases the caged followers of one colour one after
// another. Both show a notice and return to the level's playing state.

#include "game/play/PlayState.h"
#include "game/world/FollowerColor.h"
#include "game/world/PopupBanner.h"

namespace game {

class AutoSort;
class GridObject;
class PlayStateContext;

class AutoSortState : public PlayState {
public:
    AutoSortState(PlayStateContext& owner, AutoSort* sorter);
    const char* getName() const override { return "AutoSortState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;

private:
    engine::Ref<PopupBanner> m_banner;
    engine::Ref<GridObject> m_sorter;
};

class BubblePopState : public PlayState {
public:
    BubblePopState(PlayStateContext& owner, FollowerColor color);
    const char* getName() const override { return "BubblePopState"; }
    void enter() override;
    void update(engine::FrameEvent& event) override;
    FollowerColor getColor() const { return m_color; }

private:
    // The caged follower of the colour, able to reach the chain's tail, farthest from the hero; null when
    // there is none.
    GridObject* pickFollower() const;
    void releaseFollower(GridObject* follower);
    bool isFinished() const;

    FollowerColor m_color;
    float m_wait = 0.2f;
    engine::Ref<PopupBanner> m_banner;
};

} // namespace game
