#pragma once
// The shooter's bubble: it grows out of the shooter's cell in a fifth of a second, then flies straight on
// until a wall stops it. Flying, it traps the hero it touches, or cuts the chain at the follower it
// touches, and is gone; while it grows it touches nothing.

#include "engine/core/State.h"
#include "engine/ui/Container.h"
#include "game/creatures/SlideMover.h"
#include "game/world/Projectile.h"

namespace game {

class PlayEvents;

class BubbleProjectile : public Projectile {
public:
    using StateHolder = engine::StateHolder<engine::FrameEvent&, int32_t>;
    static constexpr float kSide = 10.0f;
    static constexpr float kGrowSeconds = 0.2f;
    // Seconds per cell at the game's normal speed.
    static constexpr float kSecondsPerCell = 0.2f;

    explicit BubbleProjectile(Level* owner);
    ~BubbleProjectile() override;

    static const ClassRecord& classRecord();
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void update(engine::FrameEvent& frame) override;
    void attachEditorView(GameScreen* screen) override;
    void attachGameView(GameScreen* screen) override;
    void detachEditorView() override { dropView(); }
    void detachGameView() override { dropView(); }
    void setCell(const engine::Point& cell) override;
    void setLevel(Level* level) override;
    void onHitHero(HeroWimbit* hero) override;
    void onHitFollower(Creature* follower) override;

    virtual void setPosition(const engine::Vec2& position);
    virtual void fire(const engine::Point& cell, Direction direction);

    engine::Vec2 getPosition() const;
    engine::Container* getView() const { return m_view.get(); }
    PlayEvents* getController() const;
    Maze* getMaze() const;
    // Hidden and flagged dead: the play controller takes it away.
    void burst();
    void setState(engine::State<engine::FrameEvent&, int32_t>* state) { m_states.setState(state); }
    bool isGrowing() const;

private:
    void makeView(GameScreen* screen);
    void dropView();

    engine::Ref<engine::Container> m_view;
    StateHolder m_states;
};

class BubbleState : public engine::State<engine::FrameEvent&, int32_t> {
public:
    BubbleState(BubbleProjectile& bubble, StraightMover* mover)
        : m_bubble(bubble)
        , m_mover(mover)
    {
    }

    virtual void onHitHero(HeroWimbit*) { }
    virtual void onHitFollower(Creature*) { }

protected:
    // Moves the bubble with its mover; true when the mover has been stopped by a wall.
    bool fly(engine::FrameEvent& frame);

    // Not counted: the bubble holds its states.
    BubbleProjectile& m_bubble;
    engine::Ref<StraightMover> m_mover;
};

class BubbleGrowState : public BubbleState {
public:
    BubbleGrowState(BubbleProjectile& bubble, StraightMover* mover, Direction direction)
        : BubbleState(bubble, mover)
        , m_direction(direction)
    {
    }

    void enter() override;
    void update(engine::FrameEvent& frame) override;

private:
    Direction m_direction;
    float m_timer = 0.0f;
};

class BubbleFlyState : public BubbleState {
public:
    using BubbleState::BubbleState;

    void update(engine::FrameEvent& frame) override;
    void onHitHero(HeroWimbit* hero) override;
    void onHitFollower(Creature* follower) override;
};

} // namespace game
