/*
 * Sorts the hero's chain by colour when the hero touches the device. The followers keep their
 * places: their colours are collected, ordered and handed back along the chain while a glow
 * travels from one to the next. The idle state waits for the touch and replaces itself with the
 * sorting state, which at the end refreshes the chain and marks the device done and dead. setLevel
 * installs the idle state, so it has to come before any touch.
 */
#include "game/world/AutoSort.h"

#include <algorithm>
#include <vector>

#include "engine/io/XmlWriter.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyframeCurve.h"
#include "engine/ui/ParticleSystem.h"
#include "game/world/ChainLink.h"
#include "game/world/ColorFollower.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createSorter(Level* owner)
{
    return new AutoSort(owner);
}

class AutoSortDeviceState : public engine::State<engine::FrameEvent&, ChainLink*> {
public:
    explicit AutoSortDeviceState(AutoSort& sorter)
        : m_sorter(sorter)
    {
    }
    // Lets AutoSort::getStateName read the name from whichever device state is current.
    virtual const char* getName() const = 0;

protected:
    AutoSort& m_sorter;
};

// Does one sort: enter gathers the colours, and update moves the glow and recolours the follower
// it reaches.
class AutoSortSortingState : public AutoSortDeviceState {
public:
    AutoSortSortingState(AutoSort& sorter, ChainLink* hero)
        : AutoSortDeviceState(sorter)
        , m_hero(hero)
    {
    }
    const char* getName() const override { return "AutoSortSortingState"; }

    // Removes the glow if the state goes before the sort is over; after finish() the reference is
    // already empty.
    ~AutoSortSortingState() override
    {
        if (m_effect)
            m_effect->setOwnFlags(engine::Component::Delete);
    }

    void enter() override
    {
        Theme* theme = m_sorter.getLevel() ? m_sorter.getLevel()->getTheme() : nullptr;
        // Made even without a theme or glow, because update and prepareStep use its position
        // untested.
        m_effect = new engine::Container();
        if (engine::Ref<engine::ParticleSystem> glow
            = theme ? theme->createParticleEffect("autoSortBaseFx") : nullptr) {
            glow->start();
            m_effect->addChild(glow.get());
        }
        if (m_hero)
            m_effect->setPosition(m_hero->getShape()->getPosition());
        if (GameScreen* screen = m_sorter.getScreen())
            screen->addToLayer(ScreenLayer::Effects, m_effect.get());
        // Starts behind the hero, whose own colour takes no part.
        for (ChainLink* member = m_hero ? m_hero->getFollower() : nullptr; member;
             member = member->getFollower()) {
            m_colors.push_back(member->getColor());
            ++m_found;
        }
        // Colours are taken from the back, so the highest value goes nearest the hero: 2, 1, 2 is
        // sorted to 1, 2, 2 and handed out as 2, 2, 1.
        std::sort(m_colors.begin(), m_colors.end());
        // The hero is just the starting point, as prepareStep moves on to the first follower.
        // Without a hero or followers the member becomes null and the first update finishes.
        m_member = m_hero;
        prepareStep();
    }

    void update(engine::FrameEvent& event) override
    {
        if (!m_member) {
            finish();
            return;
        }
        m_track.advance(event.elapsed);
        const engine::Vec2 at = m_track.getValue();
        m_effect->setPosition(at);
        if (!m_track.isFinished())
            return;
        // A follower that joined during the sort finds no colour left: the sort is over.
        if (m_colors.empty()) {
            m_member.reset();
            return;
        }
        if (auto* follower = dynamic_cast<ColorFollower*>(m_member.get()))
            follower->setColor(m_colors.back());
        m_colors.pop_back();
        ++m_sorted;
        if (Theme* theme = m_sorter.getLevel() ? m_sorter.getLevel()->getTheme() : nullptr) {
            // The pitch rises to 2.0 at the last of the followers counted: with four it is 0.875,
            // 1.25, 1.625 and 2.0. The divisor is at least 1 here, since a colour was found to
            // hand out.
            theme->playSound("sortCount", 1.0f, static_cast<float>(m_sorted) / m_found * 1.5f + 0.5f);
            if (engine::Ref<engine::ParticleSystem> splash
                = theme->createParticleEffect("autoSortSplashFx")) {
                splash->setPosition(at);
                // The state keeps no reference to the splash, so it has to remove itself.
                splash->setDeleteWhenDone(true);
                splash->start();
                if (GameScreen* screen = m_sorter.getScreen())
                    screen->addToLayer(ScreenLayer::Effects, splash.get());
            }
        }
        prepareStep();
    }

    int32_t getSorted() const { return m_sorted; }

private:
    // Steps to the next follower and lays a path of 0.15 s from the glow to where that follower is
    // now. A null member tells update to finish.
    void prepareStep()
    {
        m_member = m_member ? m_member->getFollower() : nullptr;
        if (!m_member)
            return;
        // The old keys must go and the time must return to 0, or the glow would not start a fresh
        // leg.
        m_track.curve().clear();
        m_track.addKey(0.0f, m_effect->getPosition());
        m_track.addKey(0.15f, m_member->getShape()->getPosition());
        m_track.rewind();
    }

    void finish()
    {
        // Updates can still arrive after the end, and m_effect is empty by then, so the work must
        // not run twice.
        if (m_finished)
            return;
        m_finished = true;
        m_effect->setOwnFlags(engine::Component::Delete);
        m_effect.reset();
        // Comes after the last colour is set, so the refresh sees the sorted chain.
        if (auto* controller = m_sorter.getPlayEvents())
            controller->refreshChainColors();
        m_sorter.setDone();
        m_sorter.setDead();
    }

    // Not counted: the play controller holds the hero for as long as the level runs.
    ChainLink* m_hero;
    std::vector<FollowerColor> m_colors;
    int32_t m_sorted = 0;
    // The number of followers at the start; those that join later are not added, which keeps the
    // pitch scale fixed.
    int32_t m_found = 0;
    engine::Ref<engine::Container> m_effect;
    engine::Vec2KeyframeTrack m_track;
    // Counted, so the follower stays valid if it leaves the chain while the glow is on its way.
    engine::Ref<ChainLink> m_member;
    bool m_finished = false;
};

class AutoSortIdleState : public AutoSortDeviceState {
public:
    using AutoSortDeviceState::AutoSortDeviceState;
    const char* getName() const override { return "AutoSortIdleState"; }

    // The sorting state has no such method, so another touch during a sort does not start a second
    // one.
    void handle(ChainLink* hero) override
    {
        if (auto* controller = m_sorter.getPlayEvents())
            controller->startAutoSort(&m_sorter);
        m_sorter.states().setState(new AutoSortSortingState(m_sorter, hero));
    }
};

} // namespace

AutoSort::AutoSort(Level* owner)
    : Device(owner)
{
    m_shape = new CircleShape(14.0f);
}

AutoSort::~AutoSort() = default;

const ClassRecord& AutoSort::classRecord()
{
    static const ClassRecord record { "AutoSort", &createSorter, ObjectKind::Device };
    return record;
}

void AutoSort::readElement(Level& level, const engine::AttributeSet& attributes)
{
    readDevice(new AutoSort(&level), level, attributes);
}

// Gives "none" as long as setLevel has not installed a state.
const char* AutoSort::getStateName() const
{
    auto* state = dynamic_cast<AutoSortDeviceState*>(m_states.currentState());
    return state ? state->getName() : "none";
}

void AutoSort::update(engine::FrameEvent& event)
{
    m_states.update(event);
}

void AutoSort::onHeroTouch(HeroWimbit* hero)
{
    m_states.handle(chainHead(hero));
}

// Setting a level again puts the device back to idle and drops a running sort.
void AutoSort::setLevel(Level* level)
{
    Device::setLevel(level);
    m_states.setState(new AutoSortIdleState(*this));
}

void AutoSort::buildView(GameScreen* screen, const char* name)
{
    engine::Ref<engine::Container> view = new engine::Container();
    Theme* theme = m_owner ? m_owner->getTheme() : nullptr;
    view->addChild(new engine::Image(theme ? theme->getImage("autoSort") : nullptr));
    if (name)
        view->setName(name);
    showView(view.get(), screen, ScreenLayer::Sorted);
}

void AutoSort::attachGameView(GameScreen* screen)
{
    // A view from an earlier attach goes first, so that two never stand on the screen.
    detachGameView();
    buildView(screen, "backgroundCharacter");
    GridObject::attachGameView(screen);
}

void AutoSort::attachEditorView(GameScreen* screen)
{
    detachEditorView();
    buildView(screen, nullptr);
    GridObject::attachEditorView(screen);
}

// Writes the cell alone; the progress of a sort is not kept.
void AutoSort::writeXml(engine::XmlWriter& writer)
{
    writer.startElement("autoSort");
    writer.writePoint("cellLoc", m_cell);
    writer.endElement();
}

} // namespace game
