/*
 * Counts the followers behind the hero on a touch and pays out when the chain is long enough. The
 * counter forwards frames and touches to its current state: ready, then counting, then either
 * accept, or reject and back to ready. The hero, the chain length and the number counted so far
 * live in the counter, where one state leaves them for the next; the states themselves keep only
 * their timers. setLevel has to run before the first touch, because it sets the first state.
 */
#include "game/world/ChainCounter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/io/XmlWriter.h"
#include "engine/ui/Image.h"
#include "game/world/ChainLink.h"
#include "game/world/GameScreen.h"
#include "game/world/JewelPickup.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createCounter(Level* owner)
{
    return new ChainCounter(owner);
}

class CounterState : public PickupState {
public:
    explicit CounterState(ChainCounter& counter)
        : m_counter(counter)
    {
    }

protected:
    ChainCounter& m_counter;
};

class ChainCounterReadyState : public CounterState {
public:
    using CounterState::CounterState;
    const char* getName() const override { return "ChainCounterReadyState"; }
    void enter() override;
    void handle(HeroWimbit* hero) override;
};

// Throws the jewels on entry, then waits 0.3 seconds before awarding the bonus and hiding the
// counter. It sets no following state, which is what limits the counter to one payout.
class ChainCounterAcceptState : public CounterState {
public:
    using CounterState::CounterState;
    const char* getName() const override { return "ChainCounterAcceptState"; }

    void enter() override
    {
        m_delay = 0.3f;
        m_counter.payJewels();
    }

    void update(engine::FrameEvent& event) override
    {
        // Updates can keep coming after the payout; this stops a second bonus.
        if (m_paid)
            return;
        if (m_delay > 0.0f) {
            m_delay -= event.elapsed;
            if (m_delay > 0.0f)
                return;
        }
        m_paid = true;
        if (auto* controller = m_counter.getPlayEvents())
            controller->awardChainBonusAtCell(m_counter.getCell());
        if (engine::Component* view = m_counter.getView())
            view->setVisible(false);
    }

private:
    float m_delay = 0.3f;
    bool m_paid = false;
};

// Shows the full required number again and stays until the hero no longer overlaps the counter, so
// that one touch isn't counted over and over. A null hero counts as gone.
class ChainCounterRejectState : public CounterState {
public:
    using CounterState::CounterState;
    const char* getName() const override { return "ChainCounterRejectState"; }

    void enter() override
    {
        m_counter.playSound("countReject", 1.0f);
        m_counter.setCounted(0);
        m_counter.showNumber(m_counter.getRequiredCount());
    }

    void update(engine::FrameEvent&) override
    {
        ChainLink* hero = m_counter.getHero();
        if (hero && hero->collidesWith(m_counter))
            return;
        m_counter.states().setState(new ChainCounterReadyState(m_counter));
    }
};

// Counts one follower per step, the first after 0.25 seconds and the others 0.08 seconds apart.
// With 5 required and a chain of 3 the display runs 4, 3, 2, 1; at the fourth step 3 < 4 rejects
// the chain, and the number goes back to 5.
class ChainCounterCountState : public CounterState {
public:
    using CounterState::CounterState;
    const char* getName() const override { return "ChainCounterCountState"; }

    void enter() override { m_step = 0.25f; }

    void update(engine::FrameEvent& event) override
    {
        // A long frame still counts just one follower, since the step restarts at 0.08 and the
        // overrun is dropped.
        m_step -= event.elapsed;
        if (m_step > 0.0f)
            return;
        const int32_t counted = m_counter.getCounted() + 1;
        const int32_t required = m_counter.getRequiredCount();
        m_counter.setCounted(counted);
        m_counter.showNumber(required - counted);
        // The length was taken at the touch, so followers gained or lost during the count make no
        // difference. The return keeps a rejected step from also playing the count sound or
        // reaching accept.
        if (m_counter.getChainLength() < counted) {
            m_counter.states().setState(new ChainCounterRejectState(m_counter));
            return;
        }
        // The pitch climbs with the count: with 5 required it goes from 1.3 at the first follower
        // to 2.1 at the last.
        m_counter.playSound(
            "counterCount", static_cast<float>(counted) / static_cast<float>(required) + 1.1f);
        if (auto* controller = m_counter.getPlayEvents())
            if (const Maze* maze = m_counter.getOwner() ? m_counter.getOwner()->getMaze() : nullptr)
                controller->showCounterSplat(counted, required, maze->cellToPixel(m_counter.getCell()));
        if (counted < required) {
            m_step = 0.08f;
            return;
        }
        m_counter.playSound("countAccept", 1.0f);
        m_counter.states().setState(new ChainCounterAcceptState(m_counter));
    }

private:
    float m_step = 0.25f;
};

void ChainCounterReadyState::enter()
{
    if (engine::Component* view = m_counter.getView())
        view->setVisible(true);
    m_counter.showNumber(m_counter.getRequiredCount());
}

void ChainCounterReadyState::handle(HeroWimbit* touching)
{
    ChainLink* hero = chainHead(touching);
    m_counter.setHero(hero);
    m_counter.setCounted(0);
    int32_t length = 0;
    // The walk starts behind the hero, so the hero itself isn't counted. A hero without followers,
    // or no hero, leaves the counter ready, with no reject sound.
    for (ChainLink* member = hero ? hero->getFollower() : nullptr; member; member = member->getFollower())
        ++length;
    m_counter.setChainLength(length);
    if (length == 0)
        return;
    m_counter.states().setState(new ChainCounterCountState(m_counter));
}

// One infinite or NaN end is enough to reject the range.
bool isFinite(const engine::FloatRange& range)
{
    return std::isfinite(range.min) && std::isfinite(range.max);
}

} // namespace

ChainCounter::ChainCounter(Level* owner)
    : Device(owner)
{
    // The square is 10 pixels a side, so it reaches 5 each way from its position.
    m_shape = new BoxShape(10.0f);
}

ChainCounter::~ChainCounter() = default;

const ClassRecord& ChainCounter::classRecord()
{
    static const ClassRecord record { "ChainCounter", &createCounter, ObjectKind::Device };
    return record;
}

void ChainCounter::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new ChainCounter(&level), level, attributes);
}

void ChainCounter::update(engine::FrameEvent& event)
{
    m_states.update(event);
}

void ChainCounter::onHeroTouch(HeroWimbit* hero)
{
    m_states.handle(hero);
}

void ChainCounter::setLevel(Level* level)
{
    Device::setLevel(level);
    // The ready state writes its number on entry, but the text may not exist yet, so buildView
    // sets the number too.
    m_states.setState(new ChainCounterReadyState(*this));
}

void ChainCounter::showNumber(int32_t number)
{
    if (m_countText)
        m_countText->setNumber(number, "");
}

void ChainCounter::playSound(const char* name, float pitch)
{
    Theme* creatures = m_level ? m_level->getCreatureTheme() : nullptr;
    if (creatures)
        creatures->playSound(name, 1.0f, pitch);
}

void ChainCounter::payJewels()
{
    Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    if (!getPlayEvents() || !maze)
        return;
    // A draw of 0 or less still throws one jewel.
    const int32_t count = std::max(m_jewelCount.random(), 1);
    for (int32_t i = 0; i < count; ++i) {
        const engine::Ref<JewelPickup> jewel = new JewelPickup(m_level);
        m_level->addObject(jewel.get());
        // Lifetime, points and target are drawn anew for each jewel. Points come in hundreds, so a
        // draw of 3 is worth 300.
        jewel->setLifetime(m_jewelLifetime.random());
        jewel->setPoints(100 * m_jewelPoints.random());
        jewel->setLevel(m_level);
        engine::Point target = maze->getRandomFreeCell();
        // A maze with no free cell keeps the jewels on the counter.
        if (target == Maze::kNoCell)
            target = m_cell;
        jewel->launch(m_cell, target);
    }
}

void ChainCounter::buildView(GameScreen* screen)
{
    engine::Ref<engine::Container> view = new engine::Container();
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    view->addChild(new engine::Image(theme ? theme->getImage("chainCounterBase") : nullptr));
    showView(view.get(), screen, ScreenLayer::Floor);
    m_countText = new engine::TextItem();
    if (engine::Font* font = theme ? theme->getFont("splatFont") : nullptr)
        m_countText->setFont(font);
    m_countText->setXAlign(1);
    m_countText->setYAlign(1);
    m_countText->setNumber(m_requiredCount, "");
    m_countText->setShadow(0.8f, 1.0f, 1.0f);
    view->addChild(m_countText.get());
}

void ChainCounter::attachGameView(GameScreen* screen)
{
    detachGameView();
    buildView(screen);
    GridObject::attachGameView(screen);
}

void ChainCounter::attachEditorView(GameScreen* screen)
{
    detachEditorView();
    buildView(screen);
    GridObject::attachEditorView(screen);
}

// Uses the names that readXml reads, so the result can be changed and passed back to it. The cell
// isn't included.
std::unique_ptr<engine::AttributeSet> ChainCounter::getParams() const
{
    auto params = std::make_unique<engine::AttributeSet>();
    params->setIntRange("jewelPointRange", m_jewelPoints);
    params->setIntRange("numJewelRange", m_jewelCount);
    params->setFloatRange("jewelLifeTime", m_jewelLifetime);
    params->setInt("wimbitCount", m_requiredCount);
    return params;
}

void ChainCounter::readXml(const engine::AttributeSet& attributes)
{
    engine::App* app = engine::getApp();
    m_jewelPoints = attributes.getIntRange("jewelPointRange", m_jewelPoints);
    m_jewelCount = attributes.getIntRange("numJewelRange", m_jewelCount);
    const Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    // 64 bits keep the product from overflowing before it is clamped. Without a maze the cap is 1,
    // so the owner needs its maze before this runs for a larger range to survive.
    const int64_t cells = maze ? int64_t { maze->getWidth() } * maze->getHeight() : 0;
    const int32_t cap = static_cast<int32_t>(std::clamp<int64_t>(cells, 1, INT32_MAX));
    // Each end is capped by itself: in a maze of 20 by 15 cells the cap is 300, and (5,1000)
    // becomes (5,300).
    if (m_jewelCount.max > cap || m_jewelCount.min > cap) {
        if (app)
            app->log("ChainCounter: numJewelRange (%d,%d) is more than the maze's %d cells; capped\n",
                m_jewelCount.min, m_jewelCount.max, cap);
        m_jewelCount = engine::IntRange(std::min(m_jewelCount.min, cap), std::min(m_jewelCount.max, cap));
    }
    const engine::FloatRange lifetime = attributes.getFloatRange("jewelLifeTime", m_jewelLifetime);
    if (isFinite(lifetime)) {
        m_jewelLifetime = lifetime;
    } else if (app) {
        app->log("ChainCounter: jewelLifeTime is not a number of seconds; (%f,%f) kept\n",
            m_jewelLifetime.min, m_jewelLifetime.max);
    }
    m_requiredCount = attributes.getInt("wimbitCount", m_requiredCount);
    // The count state divides by this number, so 0 must not get through.
    if (m_requiredCount < 1) {
        if (app)
            app->log("ChainCounter: wimbitCount %d is below 1; 1 is used\n", m_requiredCount);
        m_requiredCount = 1;
    }
    showNumber(m_requiredCount);
}

void ChainCounter::writeXml(engine::XmlWriter& writer)
{
    writer.startElement("chainCounter");
    writer.writePoint("cellLoc", m_cell);
    writer.writeInt("wimbitCount", m_requiredCount);
    writer.writeIntRange("jewelPointRange", m_jewelPoints);
    writer.writeIntRange("numJewelRange", m_jewelCount);
    writer.writeFloatRange("jewelLifeTime", m_jewelLifetime);
    writer.endElement();
}

} // namespace game
