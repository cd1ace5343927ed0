/*
 * Runs the bubble from spawn to pickup through two states. spawnAt shows the view and enters the
 * waiting state; a hero's touch, passed to the current state, grants a life and switches to the
 * release state, whose flight ends by marking the object dead. update drives whichever state is
 * current. attachGameView and setLevel both hide the view, so they have to run before spawnAt.
 */
#include "game/world/TrappedPlayerPickup.h"

#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "engine/ui/SineWobble.h"
#include "game/world/GameHud.h"
#include "game/world/GameScreen.h"
#include "game/world/GameServices.h"
#include "game/world/Heroes.h"
#include "game/world/Level.h"
#include "game/world/PickupFlight.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createBubble(Level* owner)
{
    return new TrappedPlayerPickup(owner);
}

class TrappedReleaseState : public PickupState {
public:
    explicit TrappedReleaseState(TrappedPlayerPickup& pickup)
        : m_pickup(pickup)
    {
    }
    const char* getName() const override { return "TrappedReleaseState"; }

    void enter() override
    {
        auto* controller = m_pickup.getPlayEvents();
        GameHud* hud = controller ? controller->getHud() : nullptr;
        const engine::Vec2 from = m_pickup.getShape()->getPosition();
        // Without a HUD the flight starts and ends at the same point, so the picture shrinks in
        // place to half size and the pickup still reaches its end.
        m_flight.start(from, hud ? hud->getHeroGroupPosition() : from, 1.0f);
        m_flight.addScaleKey(0.0f, 1.0f);
        m_flight.addScaleKey(1.0f, 0.5f);
        // Only the bubble picture is hidden; the hero picture under the same root makes the
        // flight.
        if (engine::Image* bubble = m_pickup.getBubbleImage())
            bubble->setVisible(false);
    }

    void update(engine::FrameEvent& event) override
    {
        engine::Vec2 position;
        float scale = 1.0f;
        const bool done = m_flight.advance(event.elapsed, position, scale);
        m_pickup.setPosition(position);
        if (engine::Container* root = m_pickup.getView())
            root->setScaleXY(scale, scale);
        if (done)
            m_pickup.setDead();
    }

private:
    TrappedPlayerPickup& m_pickup;
    PickupFlight m_flight;
};

class TrappedWaitState : public PickupState {
public:
    explicit TrappedWaitState(TrappedPlayerPickup& pickup)
        : m_pickup(pickup)
    {
    }
    const char* getName() const override { return "TrappedWaitState"; }

    void enter() override
    {
        // The wobble goes to the view that exists now; a view attached after the spawn would not
        // have it. The random second argument, between 2 and 4, keeps bubbles from all moving
        // alike.
        if (engine::Container* root = m_pickup.getView())
            root->addEffect(new engine::SineWobble(0.5f, engine::randomFloat(2.0f, 4.0f), 0.0f, 4.0f, 0.0f));
    }

    void handle(HeroWimbit*) override
    {
        if (auto* controller = m_pickup.getPlayEvents())
            controller->grantExtraLife();
        // The release state has no hero handler of its own, so the life is granted from the
        // waiting state only.
        m_pickup.states().setState(new TrappedReleaseState(m_pickup));
    }

private:
    TrappedPlayerPickup& m_pickup;
};

} // namespace

TrappedPlayerPickup::TrappedPlayerPickup(Level* owner)
    : Device(owner)
{
    m_shape = new BoxShape(10.0f);
}

TrappedPlayerPickup::~TrappedPlayerPickup() = default;

const ClassRecord& TrappedPlayerPickup::classRecord()
{
    static const ClassRecord record { "TrappedPlayerPickup", &createBubble, ObjectKind::Device };
    return record;
}

void TrappedPlayerPickup::update(engine::FrameEvent& event)
{
    m_states.update(event);
}

void TrappedPlayerPickup::onHeroTouch(HeroWimbit* hero)
{
    m_states.handle(hero);
}

// The shape keeps the position even without a view, and attachGameView places a new view from it.
void TrappedPlayerPickup::setPosition(const engine::Vec2& point)
{
    if (m_view)
        m_view->setPosition(point);
    m_shape->setPosition(point);
}

void TrappedPlayerPickup::setLevel(Level* level)
{
    Device::setLevel(level);
    if (m_view)
        m_view->setVisible(false);
}

void TrappedPlayerPickup::spawnAt(const engine::Point& cell)
{
    setCell(cell);
    if (m_view)
        m_view->setVisible(true);
    m_states.setState(new TrappedWaitState(*this));
}

void TrappedPlayerPickup::attachGameView(GameScreen* screen)
{
    // Lets go of the view from an earlier call, so that attaching twice does not leave two.
    detachGameView();
    engine::Ref<engine::Container> root = new engine::Container();
    Theme* creatures = m_owner ? m_owner->getCreatureTheme() : nullptr;
    GameServices* game = GameServices::instance();
    const std::string hero = engine::formatChecked("%sSouth0", { game ? game->getHeroName() : kDefaultHero });
    root->addChild(new engine::Image(creatures ? creatures->getImage(hero) : nullptr));
    m_bubbleImage = new engine::Image(creatures ? creatures->getImage("bubbleCage") : nullptr);
    root->addChild(m_bubbleImage.get());
    root->setPosition(m_shape->getPosition());
    if (screen)
        screen->addToLayer(ScreenLayer::Above, root.get());
    root->setVisible(false);
    m_view = root;
    GridObject::attachGameView(screen);
}

void TrappedPlayerPickup::detachGameView()
{
    detachView();
    m_bubbleImage.reset();
}

} // namespace game
