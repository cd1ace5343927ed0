/*
 * Runs a bonus jewel through a chain of small state objects, each of which sets its successor.
 * Launching starts the flight, landing leads to idling, and low time leads to blinking, which ends
 * with the jewel dead. A hero's touch while it idles or blinks awards the points and switches to
 * the collect state, which carries the jewel off the top and then marks it dead. The states share
 * the jewel's time left, and they move it through setPosition so that picture and collision shape
 * stay together.
 */
#include "game/world/JewelPickup.h"

#include <cmath>
#include <numbers>

#include "engine/core/Random.h"
#include "engine/ui/Image.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/SineWobble.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

// Hands over a new object that the caller has to take into ownership.
GridObject* createJewel(Level* owner)
{
    return new JewelPickup(owner);
}

class JewelState : public PickupState {
public:
    explicit JewelState(JewelPickup& jewel)
        : m_jewel(jewel)
    {
    }

protected:
    // Asked for afresh at each use, since attaching a view replaces the old one; it can be null,
    // so the states test it and keep running without a picture.
    engine::Component* view() const { return m_jewel.getView(); }

    JewelPickup& m_jewel;
};

class JewelCollectState : public JewelState {
public:
    using JewelState::JewelState;
    const char* getName() const override { return "JewelCollectState"; }

    void enter() override
    {
        m_speed = -100.0f;
        // The jewel may be caught in the half-transparent phase of its blinking, so full opacity
        // is restored here.
        if (engine::Component* root = view())
            root->setAlpha(1.0f);
    }

    void update(engine::FrameEvent& event) override
    {
        const engine::Vec2 at = m_jewel.getShape()->getPosition();
        // Upwards is negative y. The jewel dies only once it is 100 units above the origin, not at
        // the moment it is touched.
        if (at.y < -100.0f) {
            if (engine::Component* root = view())
                root->setVisible(false);
            m_jewel.setDead();
            return;
        }
        // Gains 700 units per second each second, from -100 to about -2000, which takes roughly
        // 2.7 seconds. The test comes before the step, so the last step may pass -2000 slightly.
        if (m_speed > -2000.0f)
            m_speed -= 700.0f * event.elapsed;
        m_jewel.setPosition(engine::Vec2 { at.x, at.y + event.elapsed * m_speed });
    }

    float getSpeed() const { return m_speed; }

private:
    float m_speed = -100.0f;
};

// The idle and blink states take the jewel when the hero touches it.
class JewelWaitState : public JewelState {
public:
    using JewelState::JewelState;

    void handle(HeroWimbit*) override
    {
        // Points are awarded at the touch, not when the jewel has left the screen. Without a
        // running play nothing is awarded, but the jewel still flies off.
        if (PlayEvents* controller = m_jewel.getPlayEvents())
            controller->onJewelPickup(m_jewel.getPoints(), m_jewel.getShape()->getPosition());
        m_jewel.states().setState(new JewelCollectState(m_jewel));
    }
};

class JewelBlinkState : public JewelWaitState {
public:
    using JewelWaitState::JewelWaitState;
    const char* getName() const override { return "JewelBlinkState"; }

    void enter() override { m_blink = 0.15f; }

    void update(engine::FrameEvent& event) override
    {
        // Goes on counting down the time the idle state left over, just under 5 seconds.
        m_jewel.setTimeLeft(m_jewel.getTimeLeft() - event.elapsed);
        if (m_jewel.getTimeLeft() < 0.0f)
            m_jewel.setDead();
        m_blink -= event.elapsed;
        // The opacity flips between 1 and 0.5 about every 0.15 seconds, and at most once per
        // update however long the frame was.
        if (m_blink < 0.0f) {
            if (engine::Component* root = view())
                root->setAlpha(root->getAlpha() < 1.0f ? 1.0f : 0.5f);
            m_blink = 0.15f;
        }
    }

private:
    float m_blink = 0.15f;
};

class JewelIdleState : public JewelWaitState {
public:
    using JewelWaitState::JewelWaitState;
    const char* getName() const override { return "JewelIdleState"; }

    void enter() override
    {
        if (engine::Component* root = view())
            root->addEffect(new engine::SineWobble(0.5f, engine::randomFloat(2.0f, 4.0f), 0.0f, 4.0f, 0.0f));
        // With the default lifetime of 12 this gives 21.6 seconds in all: about 16.6 of idling,
        // then 5 of blinking. A lifetime below about 2.7 goes to blinking on the first update.
        m_jewel.setTimeLeft(m_jewel.getLifetime() * 1.8f);
    }

    void update(engine::FrameEvent& event) override
    {
        m_jewel.setTimeLeft(m_jewel.getTimeLeft() - event.elapsed);
        if (m_jewel.getTimeLeft() < 5.0f)
            m_jewel.states().setState(new JewelBlinkState(m_jewel));
    }
};

class JewelFlyState : public JewelState {
public:
    JewelFlyState(JewelPickup& jewel, const engine::Point& from, const engine::Point& to)
        : JewelState(jewel)
    {
        // Without an owner or a maze both points stay at the origin, which makes a flight of no
        // length.
        if (const Maze* maze = jewel.getOwner() ? jewel.getOwner()->getMaze() : nullptr) {
            m_fromPoint = maze->cellToPixel(from);
            m_toPoint = maze->cellToPixel(to);
        }
    }
    const char* getName() const override { return "JewelFlyState"; }

    void enter() override
    {
        if (engine::Component* root = view()) {
            root->setScaleXY(0.1f, 0.1f);
            root->setVisible(true);
        }
        const float dx = m_toPoint.x - m_fromPoint.x;
        const float dy = m_toPoint.y - m_fromPoint.y;
        m_distance = std::sqrt(dx * dx + dy * dy);
        // A flight of no length has no direction: the jewel stays where it is.
        if (m_distance > 0.0f)
            m_unit = engine::Vec2 { dx / m_distance, dy / m_distance };
        // Flight time grows with distance, so the average speed is the same for every throw: 400
        // pixels take 1 second.
        m_totalTime = m_timeLeft = m_distance * 0.0025f;
        m_jewel.setPosition(m_fromPoint);
    }

    void update(engine::FrameEvent& event) override
    {
        m_timeLeft = std::max(m_timeLeft - event.elapsed, 0.0f);
        // The fraction flown, from 0 to 1. A flight of no length counts as finished at once, which
        // also avoids dividing by zero.
        const float t = m_totalTime > 0.0f ? 1.0f - m_timeLeft / m_totalTime : 1.0f;
        // Swells in mid-flight as if the jewel rose towards the viewer: 0 at the start, 2.0 half
        // way (0.5 + 1.5), and back to 1.0 on landing.
        const float scale = t + 1.5f * std::sin(std::numbers::pi_v<float> * t);
        if (engine::Component* root = view())
            root->setScaleXY(scale, scale);
        m_jewel.setPosition(engine::Vec2 {
            m_fromPoint.x + m_unit.x * t * m_distance, m_fromPoint.y + m_unit.y * t * m_distance });
        if (t >= 1.0f)
            m_jewel.states().setState(new JewelIdleState(m_jewel));
    }

private:
    engine::Vec2 m_fromPoint { 0.0f, 0.0f };
    engine::Vec2 m_toPoint { 0.0f, 0.0f };
    engine::Vec2 m_unit { 0.0f, 0.0f };
    float m_distance = 0.0f;
    float m_timeLeft = 0.0f;
    float m_totalTime = 0.0f;
};

} // namespace

JewelPickup::JewelPickup(Level* owner)
    : Device(owner)
{
    m_shape = new BoxShape(10.0f);
}

JewelPickup::~JewelPickup() = default;

const ClassRecord& JewelPickup::classRecord()
{
    static const ClassRecord record { "JewelPickup", &createJewel, ObjectKind::Device };
    return record;
}

void JewelPickup::update(engine::FrameEvent& event)
{
    m_states.update(event);
}

void JewelPickup::onHeroTouch(HeroWimbit* hero)
{
    m_states.handle(hero);
}

// Moves the picture and the collision shape together. Without a view only the shape moves, and
// attachGameView later places the picture from it.
void JewelPickup::setPosition(const engine::Vec2& point)
{
    if (m_view)
        m_view->setPosition(point);
    m_shape->setPosition(point);
}

// Hides only a view that is already attached. Since attachGameView makes its view visible, it has
// to run before this for the jewel to start hidden; the flight state shows it again.
void JewelPickup::setLevel(Level* level)
{
    Device::setLevel(level);
    if (m_view)
        m_view->setVisible(false);
}

void JewelPickup::launch(const engine::Point& from, const engine::Point& to)
{
    m_states.setState(new JewelFlyState(*this, from, to));
}

void JewelPickup::attachGameView(GameScreen* screen)
{
    // Drops an earlier view first, so that attaching twice does not leave two pictures.
    detachGameView();
    engine::Ref<engine::Container> root = new engine::Container();
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    if (theme) {
        // The glow is optional: without a theme, or when the theme yields no such effect, the
        // jewel is built without it.
        if (engine::Ref<engine::ParticleSystem> glow = theme->createParticleEffect("jewelGlowFx")) {
            glow->start();
            root->addChild(glow.get());
        }
    }
    engine::Ref<engine::Image> underGlow
        = new engine::Image(theme ? theme->getImage("jewelUnderGlow") : nullptr);
    underGlow->setAlpha(0.5f);
    underGlow->addEffect(
        new engine::SinePulse(2.5f, 1.0f, 1.2f, 2.5f, 1.0f, 1.2f, engine::randomFloat(0.0f, 1.5f)));
    root->addChild(underGlow.get());
    root->addChild(new engine::Image(theme ? theme->getImage("jewelPickupBase") : nullptr));
    root->setVisible(true);
    root->setPosition(m_shape->getPosition());
    if (screen)
        screen->addToLayer(ScreenLayer::Above, root.get());
    root->setName("backgroundCharacter");
    m_view = root;
    GridObject::attachGameView(screen);
}

// Builds just the base picture and leaves it hidden, without glow or pulse.
void JewelPickup::attachEditorView(GameScreen* screen)
{
    detachEditorView();
    engine::Ref<engine::Container> root = new engine::Container();
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    root->addChild(new engine::Image(theme ? theme->getImage("jewelPickupBase") : nullptr));
    root->setVisible(false);
    if (screen)
        screen->addToLayer(ScreenLayer::Above, root.get());
    m_view = root;
    GridObject::attachEditorView(screen);
}

} // namespace game
