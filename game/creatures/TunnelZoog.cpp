/*
 * Runs a burrowing monster through a cycle of three states: moving, digging in and surfacing,
 * after which the stored move state is entered again. The states time themselves with keyframe
 * tracks whose value is the drill's vertical offset, while a clip fixed around the cell hides the
 * part below the floor. They share the exposed flag, which the states set and zap reads. The view
 * pieces exist between attachGameView and detachGameView, so the states test them for null before
 * use.
 */
#include "game/creatures/TunnelZoog.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "game/world/GameScreen.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createTunnel(Level* owner)
{
    return new TunnelZoog(owner);
}

// Quarter turns per second: 20 gives 0.05 s a heading and 0.2 s for a full turn.
constexpr float kSpinRate = 20.0f;

} // namespace

TunnelZoog::TunnelZoog(Level* owner)
    : SimpleZoog(owner)
{
}

const ClassRecord& TunnelZoog::classRecord()
{
    static const ClassRecord record { "TunnelZoog", &createTunnel, ObjectKind::Monster };
    return record;
}

// Puts the burrowing move state in place, then calls GenericZoog's version directly, passing over
// the one in SimpleZoog.
void TunnelZoog::buildStates()
{
    m_data->moveState = new TunnelMoveState(*this, *m_data);
    GenericZoog::buildStates();
}

// Builds the drill in place of the usual picture. The blobs join the root before the picture so
// that they lie behind it, and the root starts hidden. GridObject's version is called at the end
// because this method replaces the one in between.
void TunnelZoog::attachGameView(GameScreen* screen)
{
    beginPicture(screen);
    ZoogData& data = *m_data;
    data.blobs = new engine::Container();
    data.root->addChild(data.blobs.get());
    engine::Ref<engine::Container> picture = new engine::Container();
    data.root->addChild(picture.get());
    // Stays empty; its selected index serves as the start of the spin counter.
    m_selector = new engine::Selector();
    picture->addChild(m_selector.get());
    m_drillView = new DrillView();
    picture->addChild(m_drillView.get());
    m_drillView->init(getTheme());
    data.eyeSelector.reset();
    if (screen)
        screen->addToLayer(ScreenLayer::Sorted, data.root.get());
    data.root->setVisible(false);
    setDirection(Direction::South);
    m_drillFx = makeEffect("tunnelZoogDrillFx");
    if (m_drillFx) {
        m_drillFx->setPositionXY(0.0f, 15.0f);
        data.root->addChild(m_drillFx.get());
    }
    m_emergeFx = makeEffect("tunnelZoogEmergeFx");
    if (m_emergeFx) {
        m_emergeFx->setPositionXY(0.0f, 18.0f);
        data.root->addChild(m_emergeFx.get());
    }
    GridObject::attachGameView(screen);
}

void TunnelZoog::detachGameView()
{
    GenericZoog::detachGameView();
    m_selector.reset();
    m_drillView.reset();
    m_drillFx.reset();
    m_emergeFx.reset();
}

// A zap in the middle of a sink or rise leaves the drill shifted, so the offset and clip are reset
// before the base spawns the monster again.
void TunnelZoog::spawn(PlayEvents* controller, GridObject* spawner, bool startPaused)
{
    if (m_drillView) {
        m_drillView->clearClip();
        m_drillView->setOffset(engine::Vec2 { 0.0f, 0.0f });
    }
    GenericZoog::spawn(controller, spawner, startPaused);
}

// Moving, fleeing and iced monsters can be zapped whatever the flag says; in other states, such as
// digging, the flag decides. At 0.8 s into the sink it is already false and the zap is ignored.
// The clip is dropped so that the zapped drill isn't drawn cut off.
void TunnelZoog::zap()
{
    ZoogData& data = *m_data;
    if (isIn(data.zappedState) || isIn(data.spawnState) || isIn(data.bombedState))
        return;
    const bool always = isIn(data.moveState) || isIn(data.fleeState) || isIn(data.icedState);
    if (!always && !m_exposed)
        return;
    if (m_drillView)
        m_drillView->clearClip();
    data.states.setState(data.zappedState.get());
}

// Turns the picture and leaves the stored direction alone, so spinning through the headings does
// not disturb the direction of travel.
void TunnelZoog::setDirection(Direction direction)
{
    if (m_drillView)
        m_drillView->setDirection(std::clamp(direction, Direction::North, Direction::West));
}

// For the point (100, 200) the clip runs from (70, 170) to (130, 218). A drill shifted down by 40
// thus slips past the lower edge, 18 below the point.
void TunnelZoog::clipAround(const engine::Vec2& point)
{
    if (!m_drillView)
        return;
    const int32_t x = static_cast<int32_t>(point.x);
    const int32_t y = static_cast<int32_t>(point.y);
    m_drillView->setClip(engine::Rect { x - 30, y - 30, x + 30, y + 18 });
}

// The counter wraps at 4 and its whole part picks the heading: 3.9 plus a frame of 0.016 s gives
// 4.22, which wraps to 0.22 and shows the first heading.
void TunnelState::spin(float dt)
{
    m_spin += kSpinRate * dt;
    if (m_spin >= 4.0f)
        m_spin = std::fmod(m_spin, 4.0f);
    // A spin started from no drill shown (-1) shows North until it turns.
    m_tunnel.setDirection(kDirections[std::clamp(static_cast<int32_t>(std::floor(m_spin)), 0, kHeadingCount - 1)]);
}

void TunnelMoveState::enter()
{
    SimpleZoogMoveState::enter();
    m_tunnel.setExposed(true);
}

void TunnelMoveState::update(engine::FrameEvent& frame)
{
    if (m_data.paused || !m_mover)
        return;
    m_mover->update(frame);
    m_tunnel.setCell(m_mover->getCell());
    m_tunnel.setPosition(m_mover->getPosition());
    // Tested after the cell and position are copied, so the dig starts where the mover ended, and
    // before the direction is copied, since a finished slide has set its direction to None.
    if (m_mover->isDone()) {
        switchTo(new TunnelDigState(m_tunnel, m_data));
        return;
    }
    m_data.direction = m_mover->getDirection();
    m_tunnel.setDirection(m_mover->getDirection());
}

void TunnelDigState::enter()
{
    m_phase = Phase::Waiting;
    m_timer = 1.0f;
    m_tunnel.setDirection(Direction::South);
}

// Pausing holds the waiting phase alone; a sink once begun runs on. From entry to surfacing takes
// 1 s of waiting, 0.95 s of sinking and 2 to 4 s below, so roughly 4 to 6 s.
void TunnelDigState::update(engine::FrameEvent& frame)
{
    const float dt = frame.elapsed;
    switch (m_phase) {
    case Phase::Waiting:
        if (m_data.paused)
            return;
        m_timer -= dt;
        if (m_timer >= 0.0f)
            return;
        m_phase = Phase::Sinking;
        m_spin = static_cast<float>(m_tunnel.getSpinStart());
        // The track is cleared and refilled, then rewound. The drill spins in place for 0.5 s and
        // drops 40 in the next 0.45 s.
        m_sink.curve().clear();
        m_sink.addKey(0.0f, engine::Vec2 { 0.0f, 0.0f });
        m_sink.addKey(0.5f, engine::Vec2 { 0.0f, 0.0f });
        m_sink.addKey(0.95f, engine::Vec2 { 0.0f, 40.0f });
        m_sink.rewind();
        m_tunnel.clipAround(m_tunnel.getPosition());
        m_tunnel.playSound("drillerIn", 1.0f, 1.0f);
        if (engine::ParticleSystem* fx = m_tunnel.getDrillFx())
            fx->start();
        break;
    case Phase::Sinking:
        spin(dt);
        m_sink.advance(dt);
        // Falls 0.25 s after the drop begins and 0.2 s before it ends; from here a zap has no
        // effect.
        if (m_sink.playhead() > kHiddenAfter)
            m_tunnel.setExposed(false);
        if (DrillView* view = m_tunnel.getDrillView())
            view->setOffset(m_sink.getValue());
        if (m_sink.isFinished()) {
            m_timer = engine::randomFloat(2.0f, 4.0f);
            m_phase = Phase::Under;
        }
        break;
    case Phase::Under:
        m_timer -= dt;
        if (m_timer < 0.0f)
            switchTo(new TunnelSurfaceState(m_tunnel, m_data));
        break;
    }
}

// Catching stops at 0.6 s, a little before zapping does at 0.75 s.
bool TunnelDigState::canCatchFollowers() const
{
    return m_phase == Phase::Waiting || (m_phase == Phase::Sinking && m_sink.playhead() < kCatchesUntil);
}

// Moves the hidden monster to its new cell first, because the clip and the drawing order both
// depend on the new position.
void TunnelSurfaceState::enter()
{
    m_tunnel.setExposed(false);
    if (m_data.root)
        m_data.root->setVisible(true);
    if (Maze* maze = m_data.getMaze()) {
        const engine::Point cell = maze->getRandomFreeCellNear(m_tunnel.getCell(), 3, 3);
        // Names the GridObject version, so an override of setCell in between is not run; the pixel
        // position is set separately on the next line.
        m_tunnel.GridObject::setCell(cell);
        m_tunnel.setPosition(maze->cellToPixel(cell));
    }
    if (m_data.root) {
        m_data.root->recalcBounds();
        if (GameScreen* screen = m_tunnel.getScreen())
            screen->resortSprite(m_data.root.get());
    }
    m_tunnel.clipAround(m_tunnel.getPosition());
    if (engine::ParticleSystem* fx = m_tunnel.getEmergeFx())
        fx->start();
    // The drill stays 40 down for 1.05 s while the emerge effect plays, shoots up to 10 above the
    // floor by 1.35 s, settles at 1.65 s and spins there until 2.6 s.
    m_rise.curve().clear();
    m_rise.addKey(0.0f, engine::Vec2 { 0.0f, 40.0f });
    m_rise.addKey(1.05f, engine::Vec2 { 0.0f, 40.0f });
    m_rise.addKey(1.35f, engine::Vec2 { 0.0f, -10.0f });
    m_rise.addKey(1.5f, engine::Vec2 { 0.0f, -10.0f });
    m_rise.addKey(1.65f, engine::Vec2 { 0.0f, 0.0f });
    m_rise.addKey(2.6f, engine::Vec2 { 0.0f, 0.0f });
    m_rise.rewind();
    // Applied at once so that the drill isn't drawn at floor level before the first update.
    if (DrillView* view = m_tunnel.getDrillView())
        view->setOffset(m_rise.getValue());
    m_soundPlayed = false;
    m_spin = static_cast<float>(m_tunnel.getSpinStart());
}

void TunnelSurfaceState::update(engine::FrameEvent& frame)
{
    if (m_data.paused)
        return;
    // Tested before the track advances, so a threshold crossed in this frame takes effect in the
    // next one. If a long frame skips it, entering the move state sets the flag anyway.
    if (m_rise.playhead() > kExposedAfter)
        m_tunnel.setExposed(true);
    if (!m_soundPlayed && m_rise.playhead() > kSoundAfter) {
        m_tunnel.playSound("drillerOut", 1.0f, 1.0f);
        m_soundPlayed = true;
    }
    spin(frame.elapsed);
    m_rise.advance(frame.elapsed);
    DrillView* view = m_tunnel.getDrillView();
    if (view)
        view->setOffset(m_rise.getValue());
    if (m_rise.isFinished()) {
        if (view)
            view->clearClip();
        switchTo(m_data.moveState.get());
    }
}

bool TunnelSurfaceState::canCatchFollowers() const
{
    return m_rise.playhead() > kCatchesAfter;
}

} // namespace game
