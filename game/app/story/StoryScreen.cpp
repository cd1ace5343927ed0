/*
 * Steps a scene through four states in update: Intro runs a timer forward, Story updates the
 * sequence, Outro runs the same timer back and Idle waits. init has to come first, as it finds the
 * layout's parts, makes the typer and builds the tracks from the parts' positions; activate then
 * begins the intro, and its end calls startStory, which reads the path left by setStory. The
 * parts' places depend only on the timer's value. Steps reach the screen through handleStoryEvent,
 * and the screen's actions reach the steps through onAction.
 */
#include "game/app/story/StoryScreen.h"

#include <exception>

#include "engine/core/App.h"
#include "engine/core/StringUtils.h"
#include "engine/io/ReadFailure.h"
#include "engine/os/DialogService.h"
#include "engine/os/VirtualKeys.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextItem.h"
#include "engine/ui/TextTyper.h"
#include "game/app/story/StoryReader.h"
#include "game/app/story/StoryStep.h"
#include "game/world/GameMode.h"
#include "game/world/Theme.h"

namespace game {

namespace {

constexpr const char* kStoryDone = "storyDone";
constexpr const char* kMoreClick = "dlgMoreClick";
constexpr const char* kFastForward = "fastForwardStep";
constexpr const char* kCountFormat = "x%02d";
// A dialog's first line starts this far in; the lines it wraps onto start at the box's edge.
constexpr float kFirstLineIndent = 25.0f;

void empty(engine::Container* container)
{
    if (container)
        container->removeAllChildren();
}

} // namespace

StoryScreen::StoryScreen(StoryHost* host)
    : m_host(host)
{
}

// The sequence keeps a plain pointer to this stage and may outlive the screen through another Ref,
// so it is made to drop the stage here.
StoryScreen::~StoryScreen()
{
    if (m_sequence)
        m_sequence->clear();
}

// With hero "fox" and name "one.xml" the path is "res/story/fox/one.xml". Only the path changes; a
// sequence already playing goes on until startStory reads the new file.
bool StoryScreen::setStory(const std::string& name)
{
    const std::string path
        = "res/story/" + (m_host ? m_host->getHeroName() : std::string()) + "/" + name;
    engine::App* app = engine::getApp();
    if (!app || !app->fileExists(path))
        return false;
    m_storyPath = path;
    return true;
}

template <typename Kind> Kind* StoryScreen::required(const char* name)
{
    auto* component = find<Kind>(name);
    if (!component) {
        engine::getApp()->log("StoryScreen::init: %s has no usable component \"%s\"; scenes end at once\n",
            getName().c_str(), name);
        m_complete = false;
    }
    return component;
}

void StoryScreen::init()
{
    m_complete = true;
    m_mainScreenParent = required<engine::Component>("mainScreenParent");
    m_sideScreenParent = required<engine::Component>("sideScreenParent");
    m_mainScreen = required<engine::Container>("mainScreen");
    m_hero = required<engine::Container>("hero");
    m_hose = required<engine::Component>("hose");
    m_dialogPortrait = required<engine::Container>("dialogPortrait");
    m_moreButton = required<engine::Component>("dlgMoreBtn");
    m_placeholderText = required<engine::TextItem>("placeholderText");
    m_dialogText = required<engine::Container>("dialogText");

    empty(m_dialogPortrait);
    m_typer = new engine::TextTyper;
    // The placeholder lends the typer its place and look and is then blanked, so that its own text
    // does not show beside the typed one.
    if (m_placeholderText) {
        m_typer->setPosition(m_placeholderText->getPosition());
        m_typer->setFont(m_placeholderText->getFont());
        m_typer->setColor(m_placeholderText->getColor());
        m_typer->setColorMode(m_placeholderText->getColorMode());
        m_placeholderText->setText("");
    }
    m_typer->setTypingParams(DialogStep::kLineWidth, DialogStep::kTypingRate, 0.0f);
    m_typer->setTextOffset(kFirstLineIndent, 0.0f);
    if (m_dialogText)
        m_dialogText->addChild(m_typer.get());
    // Takes the parts' current positions as their resting places, so it has to run before
    // applyIntro moves them. A hose resting at y 200 stands at 50 when the intro starts; tracks
    // built then would make 50 its rest.
    buildIntro();
    m_state = Idle;
}

void StoryScreen::resetTransition()
{
    resetScene();
    updateCaption();
    TransitionScreen::resetTransition();
}

void StoryScreen::activate()
{
    beginIntro();
    ScreenLayout::activate();
}

Theme* StoryScreen::heroTheme() const
{
    return m_host ? m_host->getHeroTheme() : nullptr;
}

void StoryScreen::showPortrait(engine::Container* holder, const std::string& imageName)
{
    if (!holder)
        return;
    Theme* theme = heroTheme();
    const engine::Ref<engine::Image> image = new engine::Image(theme ? theme->getImage(imageName) : nullptr);
    holder->removeAllChildren();
    holder->addChild(image.get());
}

void StoryScreen::resetScene()
{
    m_timer.restart();
    if (m_moreButton)
        m_moreButton->setVisible(false);
    if (m_typer) {
        m_typer->reset();
        m_typer->pause();
    }
    empty(m_dialogPortrait);
    empty(m_hero);
    if (heroTheme())
        showPortrait(m_hero, "heroStoryPortraitLg");
    empty(m_mainScreen);
    applyIntro();
}

// An incomplete layout can use Outro as its way out because resetScene has just restarted the
// timer: the next step back finds it at the start and update fires "storyDone".
void StoryScreen::beginIntro()
{
    resetScene();
    if (m_typer)
        m_typer->reset();
    // A layout without its parts has nothing to show: the scene ends with the next frame.
    m_state = m_complete ? Intro : Outro;
}

void StoryScreen::beginOutro()
{
    m_state = Outro;
}

void StoryScreen::clearStory()
{
    empty(m_mainScreen);
    if (m_sequence) {
        m_sequence->clear();
        m_sequence = nullptr;
    }
}

void StoryScreen::fastForward()
{
    if (m_sequence)
        m_sequence->onEvent(kFastForward);
}

void StoryScreen::endWithError(const std::string& reason)
{
    engine::getApp()->log("StoryScreen::startStory: %s: %s\n", m_storyPath.c_str(), reason.c_str());
    os::dialogService().showMessage("Error", "Failed to load story", true);
    beginOutro();
}

// The new sequence goes into m_sequence only once it has been read, so after a failure the member
// is none and the outro plays with no steps.
void StoryScreen::startStory()
{
    if (m_sequence) {
        const engine::Ref<Sequence> old = m_sequence;
        old->stop();
        clearStory();
    }
    engine::Ref<Sequence> sequence;
    try {
        sequence = StoryReader::readScript(m_storyPath);
    } catch (const std::exception& error) {
        endWithError(engine::readFailureText(error));
        return;
    }
    if (!sequence) {
        endWithError("the script holds no sequence");
        return;
    }
    m_sequence = sequence;
    m_sequence->attach(this, m_typer.get());
    m_sequence->start();
    m_state = Story;
    // A sequence without steps never runs, so it would never finish: the scene ends instead.
    if (m_sequence->getStepCount() == 0) {
        engine::getApp()->log(
            "StoryScreen::startStory: %s: the sequence has no steps\n", m_storyPath.c_str());
        beginOutro();
    }
}

// Three gold medals in Retro and four in Normal give "x07"; 12 gives "x12" and 123 gives "x123",
// as two digits are a minimum. Without a host the text is "x00".
void StoryScreen::setCount(const char* textName, Medal medal)
{
    auto* text = find<engine::TextItem>(textName);
    if (!text)
        return;
    const int32_t count
        = m_host ? m_host->countMedals(GameMode::Retro, medal) + m_host->countMedals(GameMode::Normal, medal) : 0;
    text->setText(engine::formatChecked(kCountFormat, { count }));
}

void StoryScreen::updateCaption()
{
    if (auto* caption = find<engine::TextItem>("playerCaption"); caption && m_host)
        caption->setText(engine::formatChecked(
            m_host->getString("storyPlayerCaptionFormat"), { m_host->getUserName() }));
    setCount("bronzeCountText", Medal::Bronze);
    setCount("silverCountText", Medal::Silver);
    setCount("goldCountText", Medal::Gold);
    setCount("platinumCountText", Medal::Platinum);
}

// Keys are shares of the intro, not seconds: with 1.8 seconds for the whole, 0.65 is reached after
// 1.17. Clearing the tracks first lets the intro be built again without doubling keys.
void StoryScreen::buildIntro()
{
    m_timer.start(kIntroSeconds, 1.0f);
    for (PointTrack* track : { static_cast<PointTrack*>(&m_hoseTrack),
             static_cast<PointTrack*>(&m_mainScreenTrack), static_cast<PointTrack*>(&m_sideScreenTrack),
             static_cast<PointTrack*>(&m_heroTrack), static_cast<PointTrack*>(&m_heroScaleTrack) })
        track->clear();
    using engine::Vec2;
    // With y 200 at rest the hose goes from 50 to 200, recoils to 160, dips to 230, settles at 200
    // and is back at 50 by 0.55.
    if (m_hose) {
        const Vec2 p = m_hose->getPosition();
        for (const auto& [t, v] : { std::pair { 0.0f, Vec2(p.x, p.y - 150.0f) }, { 0.12f, p }, { 0.19f, p },
                 { 0.23f, Vec2(p.x, p.y - 40.0f) }, { 0.29f, Vec2(p.x, p.y + 30.0f) }, { 0.38f, p },
                 { 0.45f, p }, { 0.55f, Vec2(p.x, p.y - 150.0f) } })
            m_hoseTrack.addKey(t, v);
    }
    // Two equal keys hold the screen at y -150 until 0.65; it then passes its place by 20 and
    // settles.
    if (m_mainScreenParent) {
        const Vec2 p = m_mainScreenParent->getPosition();
        for (const auto& [t, v] : { std::pair { 0.0f, Vec2(p.x, -150.0f) }, { 0.65f, Vec2(p.x, -150.0f) },
                 { 0.75f, Vec2(p.x, p.y + 20.0f) }, { 0.8f, p } })
            m_mainScreenTrack.addKey(t, v, 0.0f, 1.0f, 0.0f, 0.0f);
    }
    if (m_sideScreenParent) {
        const Vec2 p = m_sideScreenParent->getPosition();
        for (const auto& [t, v] :
            { std::pair { 0.9f, Vec2(-200.0f, p.y) }, { 0.95f, Vec2(p.x + 30.0f, p.y) }, { 1.0f, p } })
            m_sideScreenTrack.addKey(t, v);
    }
    if (m_hero) {
        const Vec2 p = m_hero->getPosition();
        for (const auto& [t, v] : { std::pair { 0.0f, Vec2(p.x, p.y - 130.0f) },
                 { 0.28f, Vec2(p.x, p.y - 130.0f) }, { 0.36f, Vec2(p.x, p.y + 30.0f) }, { 0.39f, p } })
            m_heroTrack.addKey(t, v);
        // At scale zero the hero is unseen until 0.28, when it begins to fall; it stretches on the
        // way, flattens to 1.3 by 0.6 near the landing and is full size at 0.4.
        for (const auto& [t, v] : { std::pair { 0.0f, Vec2(0.0f, 0.0f) }, { 0.28f, Vec2(0.0f, 0.0f) },
                 { 0.285f, Vec2(0.2f, 0.2f) }, { 0.32f, Vec2(0.4f, 0.8f) }, { 0.34f, Vec2(0.4f, 1.0f) },
                 { 0.375f, Vec2(1.3f, 0.6f) }, { 0.4f, Vec2(1.0f, 1.0f) } })
            m_heroScaleTrack.addKey(t, v);
    }
}

void StoryScreen::applyIntro()
{
    const float t = m_timer.getValue();
    m_hoseTrack.applyAt(m_hose, t);
    m_mainScreenTrack.applyAt(m_mainScreenParent, t);
    m_sideScreenTrack.applyAt(m_sideScreenParent, t);
    m_heroTrack.applyAt(m_hero, t);
    m_heroScaleTrack.applyAt(m_hero, t);
}

// With "dialogStart" and param "hero" the portrait is the hero theme's "heroStoryPortrait". Other
// actions are passed over.
void StoryScreen::handleStoryEvent(const std::string& action, const std::string& param)
{
    if (action == "showMoreButton") {
        if (m_moreButton)
            m_moreButton->setVisible(true);
    } else if (action == "dialogStart") {
        showPortrait(m_dialogPortrait, param + "StoryPortrait");
    }
}

Theme* StoryScreen::getStageSoundTheme()
{
    return m_host ? m_host->getMenuTheme() : nullptr;
}

void StoryScreen::onAction(const std::string& action)
{
    // A copy, because action may refer to a string whose owner goes away while the sequence
    // handles the event.
    const std::string text = action;
    if (text == kMoreClick && m_moreButton)
        m_moreButton->setVisible(false);
    if (m_sequence) {
        const engine::Ref<Sequence> sequence = m_sequence;
        sequence->onEvent(text);
    }
    TransitionScreen::onAction(text);
}

void StoryScreen::handleKey(int32_t key)
{
    if (key == os::VK_ESCAPE) {
        onAction(kStoryDone);
        // Without this a running outro would fire "storyDone" a second time.
        m_state = Idle;
        resetTransition();
        return;
    }
    if (!m_sequence) {
        ScreenLayout::handleKey(key);
        return;
    }
    const engine::Ref<Sequence> sequence = m_sequence;
    sequence->onEvent(kFastForward);
    // Asked after the fast-forward, so if that has just brought up the button, the same key press
    // answers it too.
    if (m_moreButton && m_moreButton->isVisible()) {
        sequence->onEvent(kMoreClick);
        m_moreButton->setVisible(false);
    }
}

void StoryScreen::update(engine::FrameEvent& event)
{
    switch (m_state) {
    case Intro:
        m_timer.advance(event.elapsed);
        applyIntro();
        if (m_timer.isAtEnd())
            startStory();
        break;
    case Story:
        if (m_sequence) {
            const engine::Ref<Sequence> sequence = m_sequence;
            sequence->update(event);
            if (sequence->isFinished())
                beginOutro();
        }
        break;
    case Outro:
        m_timer.advance(-event.elapsed);
        applyIntro();
        // The exact comparison relies on the timer stopping at 0 and not running below it.
        if (m_timer.getValue() == 0.0f) {
            // Set before the action goes out, so that a listener that starts the next intro does
            // not have its state overwritten.
            m_state = Idle;
            onAction(kStoryDone);
        }
        break;
    default:
        break;
    }
    TransitionScreen::update(event);
}

} // namespace game
