/*
 * Flies a bomb between two cells and sets off its explosion. launch installs the flight state,
 * which moves the bomb along a timed track and then hands over to the explode state; that one
 * tells the play controller once and marks the bomb dead when the effect is over. The position
 * lives in the collision shape, so the flight also works with no view attached. The theme, maze,
 * controller and effects may each be missing, and the code then skips the part that needs them.
 */
#include "game/creatures/ZoogBomb.h"

#include "engine/ui/Image.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createBomb(Level* owner)
{
    return new ZoogBomb(owner);
}

} // namespace

ZoogBomb::ZoogBomb(Level* owner)
    : Projectile(owner)
{
    m_shape = new BoxShape(kSide);
}

ZoogBomb::~ZoogBomb()
{
    // Marks the pictures for deletion, since the screen's layers may still hold them.
    detachGameView();
}

const ClassRecord& ZoogBomb::classRecord()
{
    static const ClassRecord record { "ZoogBomb", &createBomb, ObjectKind::Projectile };
    return record;
}

PlayEvents* ZoogBomb::getController() const
{
    // The level the bomb was put in comes first, and the owner is the fallback.
    Level* level = m_level ? m_level : m_owner;
    return level ? level->getPlayEvents() : nullptr;
}

void ZoogBomb::playSound(const char* name) const
{
    if (Theme* theme = m_owner ? m_owner->getTheme() : nullptr)
        theme->playSound(name, 1.0f, 1.0f);
}

void ZoogBomb::update(engine::FrameEvent& frame)
{
    m_states.update(frame);
}

void ZoogBomb::attachGameView(GameScreen* screen)
{
    // Lets the view be attached again without leaving the earlier pictures on the screen.
    detachGameView();
    const Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    m_root = new engine::Container();
    m_root->addChild(engine::Ref<engine::Image>(new engine::Image(theme ? theme->getImage("zoogBomb") : nullptr)).get());
    // The fuse is a child of the root, so it moves, scales and hides with the bomb.
    m_fuseFx = theme ? theme->createParticleEffect("bombFuse") : nullptr;
    if (m_fuseFx) {
        m_fuseFx->setPosition(engine::Vec2 { 18.0f, -18.0f });
        m_root->addChild(m_fuseFx.get());
        m_fuseFx->start();
    }
    // Goes on a layer of its own rather than under the root, because the root is hidden when the
    // explosion starts.
    m_explodeFx = theme ? theme->createParticleEffect("zoogBombExplode") : nullptr;
    if (screen) {
        if (m_explodeFx)
            screen->addToLayer(ScreenLayer::Effects, m_explodeFx.get());
        screen->addToLayer(ScreenLayer::Above, m_root.get());
    }
    GridObject::attachGameView(screen);
}

void ZoogBomb::detachGameView()
{
    if (m_root) {
        m_root->setOwnFlags(engine::Component::Delete);
        m_root.reset();
    }
    if (m_explodeFx) {
        m_explodeFx->setOwnFlags(engine::Component::Delete);
        m_explodeFx.reset();
    }
    // Needs no delete flag of its own: it hangs under the root, which has just been flagged.
    m_fuseFx.reset();
}

void ZoogBomb::setLevel(Level* level)
{
    GridObject::setLevel(level);
    // Hidden until the flight state's enter shows it, so a bomb that is not launched yet isn't
    // seen.
    if (m_root)
        m_root->setVisible(false);
}

void ZoogBomb::setCell(const engine::Point& cell)
{
    GridObject::setCell(cell);
    if (const Maze* maze = m_owner ? m_owner->getMaze() : nullptr)
        setPosition(maze->cellToPixel(cell));
}

engine::Vec2 ZoogBomb::getPosition() const
{
    return m_shape->getPosition();
}

// Moves the picture, the shape and the explosion effect together; the effect travels along unseen
// so that it is in place at landing.
void ZoogBomb::setPosition(const engine::Vec2& position)
{
    if (m_root)
        m_root->setPosition(position);
    m_shape->setPosition(position);
    if (m_explodeFx)
        m_explodeFx->setPosition(position);
}

// The flight time must be stored before the state is set, because the state's enter builds its
// tracks from it.
void ZoogBomb::launch(const engine::Point& from, const engine::Point& to, float flightTime)
{
    m_flightTime = flightTime;
    m_target = to;
    playSound("bombShoot");
    m_states.setState(new ZoogBombFlightState(*this, from, to));
}

bool ZoogBomb::isExploding() const
{
    return dynamic_cast<ZoogBombExplodeState*>(m_states.currentState()) != nullptr;
}

// Turns the cells into pixels once. Without a maze both ends are (0, 0) and the bomb stays there
// for the flight time.
ZoogBombFlightState::ZoogBombFlightState(ZoogBomb& bomb, const engine::Point& from, const engine::Point& to)
    : m_bomb(bomb)
    , m_fromCell(from)
    , m_toCell(to)
{
    const Maze* maze = bomb.getOwner() ? bomb.getOwner()->getMaze() : nullptr;
    m_fromPoint = maze ? maze->cellToPixel(from) : engine::Vec2 { 0.0f, 0.0f };
    m_toPoint = maze ? maze->cellToPixel(to) : engine::Vec2 { 0.0f, 0.0f };
}

// Builds both tracks over the same time t. The position runs straight from cell to cell and slows
// down in the last eighth; the arc is an illusion made by the scale. For t = 2.5 s the bomb grows
// from 0 to 1.5 by 0.83 s, holds that until 1.25 s and shrinks to 0.5 at 2.5 s, with the slowing
// in the last 0.31 s.
void ZoogBombFlightState::enter()
{
    const float t = m_bomb.getFlightTime();
    engine::Vec2Key start;
    start.time = 0.0f;
    start.value = m_fromPoint;
    start.easeInTime = 0.0f;
    start.easeInSpeed = 0.0f;
    start.easeOutTime = 0.0f;
    start.easeOutSpeed = 1.0f;
    engine::Vec2Key end;
    end.time = t;
    end.value = m_toPoint;
    end.easeInTime = t * 0.125f;
    end.easeInSpeed = 0.0f;
    end.easeOutTime = 0.0f;
    end.easeOutSpeed = 0.0f;
    m_position.curve().clear();
    m_position.curve().addKey(start);
    m_position.curve().addKey(end);
    m_scale.curve().clear();
    m_scale.addKey(0.0f, 0.0f);
    m_scale.addKey(t / 3.0f, 1.5f);
    m_scale.addKey(t * 0.5f, 1.5f);
    m_scale.addKey(t, 0.5f);
    m_position.rewind();
    m_scale.rewind();
    // Shown and scaled in one go, so the picture does not flash at full size before the first
    // update.
    if (engine::Container* root = m_bomb.getRoot()) {
        root->setVisible(true);
        root->setScale(m_scale.getValue());
    }
    m_bomb.setPosition(m_position.getValue());
}

void ZoogBombFlightState::update(engine::FrameEvent& frame)
{
    m_position.advance(frame.elapsed);
    m_scale.advance(frame.elapsed);
    m_bomb.setPosition(m_position.getValue());
    if (engine::Container* root = m_bomb.getRoot())
        root->setScale(m_scale.getValue());
    // Both tracks end at t, so testing one is enough. The swap comes after the final position is
    // set, which puts the explosion at the target.
    if (m_position.isFinished())
        m_bomb.setState(new ZoogBombExplodeState(m_bomb));
}

void ZoogBombExplodeState::enter()
{
    m_bomb.playSound("bombExplode");
    if (engine::Container* root = m_bomb.getRoot())
        root->setVisible(false);
    if (engine::ParticleSystem* fx = m_bomb.getExplodeFx())
        fx->start();
    // Called from enter rather than update, so one explosion is reported once however long its
    // effect plays.
    if (PlayEvents* controller = m_bomb.getController())
        controller->explodeBomb(&m_bomb);
}

void ZoogBombExplodeState::update(engine::FrameEvent&)
{
    engine::ParticleSystem* fx = m_bomb.getExplodeFx();
    // With no effect to wait for, the bomb is dead at the first update after exploding.
    if (!fx || fx->isDone())
        m_bomb.setDead();
}

} // namespace game
