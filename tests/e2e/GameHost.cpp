/*
 * Plays the part of the program that embeds the game: it owns the window and the clock, and feeds
 * input as window messages. The constructor reads the layouts into a map from action to button
 * names, and begin starts the game and swaps in the stepping clock. After that, time passes only
 * in frame, which the waits, clicks and typed keys all go through. A click looks up the action's
 * names on the top screen, waits until the button can be hit and then sends move, press and
 * release. Failed steps are thrown as StepFailure, while begin returns its code.
 */
#include "e2e/GameHost.h"

#include <SDL.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/core/Exception.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/MemoryInputStream.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/io/XmlInputSource.h"
#include "engine/io/XmlParser.h"
#include "engine/os/WindowMessages.h"
#include "engine/platform/Exports.h"
#include "engine/platform/Win32App.h"
#include "engine/ui/Button.h"
#include "engine/ui/Scene.h"
#include "engine/ui/ScreenMgr.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/between/BetweenStates.h"
#include "game/app/flows/PopupState.h"
#include "game/world/GameScreen.h"

namespace e2e {

namespace {

namespace fs = std::filesystem;

// Every element of a layout that names itself and an action.
class ButtonActions : public engine::XmlDefaultHandler {
public:
    explicit ButtonActions(std::map<std::string, std::vector<std::string>>& out)
        : m_out(out)
    {
    }
    void startElement(const std::string&, const engine::AttributeSet& a) override
    {
        const std::string name = a.getString("name", "");
        const std::string action = a.getString("action", "");
        // One action can gather several names, and the same name more than once, as the map is
        // shared by all layouts read.
        if (!name.empty() && !action.empty())
            m_out[action].push_back(name);
    }

private:
    std::map<std::string, std::vector<std::string>>& m_out;
};

// A component counts as within itself; a null component is within nothing.
bool isWithin(engine::Component* component, engine::Component* ancestor)
{
    for (engine::Component* c = component; c; c = c->getParent())
        if (c == ancestor)
            return true;
    return false;
}

} // namespace

SteppingClock::SteppingClock()
{
    // Starts from the real counter's frequency and reading; afterwards only step moves the ticks.
    os::systemClock().frequency(m_frequency);
    os::systemClock().counter(m_ticks);
}

bool SteppingClock::counter(uint64_t& ticks)
{
    ticks = m_ticks;
    return true;
}

bool SteppingClock::frequency(uint64_t& ticksPerSecond)
{
    ticksPerSecond = m_frequency;
    return true;
}

uint32_t SteppingClock::milliseconds()
{
    // Multiplying before dividing keeps the part below a second: at 10,000,000 ticks per second,
    // 333,333 ticks give 33 ms, where dividing first would give 0.
    return static_cast<uint32_t>(m_ticks * 1000 / m_frequency);
}

GameHost::GameHost(fs::path baseDirectory, const fs::path& layoutFolder)
    : m_baseDirectory(std::move(baseDirectory))
{
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw StepFailure { "host window", std::string("SDL_Init: ") + SDL_GetError() };
    m_window = SDL_CreateWindow("OttumDash! play-through", 0, 0, 320, 200, SDL_WINDOW_HIDDEN);
    if (!m_window)
        throw StepFailure { "host window", std::string("SDL_CreateWindow: ") + SDL_GetError() };
    readLayouts(layoutFolder);
}

GameHost::~GameHost()
{
    // The game was lent the window in begin, so it has to end before the window is destroyed, and
    // SDL quits last.
    if (m_running)
        end();
    if (m_window)
        SDL_DestroyWindow(m_window);
    SDL_Quit();
}

void GameHost::readLayouts(const fs::path& folder)
{
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ButtonActions reader(m_buttonsByAction);
        try {
            engine::Ref<engine::StreamXmlInputSource> source
                = new engine::StreamXmlInputSource(new engine::MemoryInputStream(text.str()));
            engine::XmlParser::parse(&reader, source.get());
        } catch (const engine::Exception& e) {
            // The parser's exception is turned into a StepFailure so that the report carries the
            // path of the layout.
            throw StepFailure { "reading the shipped layouts", entry.path().string() + ": " + e.what() };
        }
    }
    // An empty map points to a wrong folder; stopping here gives a clearer reason than a later
    // click on an unknown action.
    if (m_buttonsByAction.empty())
        throw StepFailure { "reading the shipped layouts", "no buttons below " + folder.string() };
}

int32_t GameHost::begin()
{
    const std::string base = m_baseDirectory.string() + "/";
    const int32_t result = KelvoBegin(m_window, base.c_str(), nullptr, 0);
    // m_running stays false after a refusal, so game() keeps returning null and the destructor
    // does not call end.
    if (result != 0)
        return result;
    m_running = true;
    // From here on every update advances the game by exactly one frame period.
    engine::Win32App* app = engine::getWin32App();
    app->setClock(&m_clock);
    // Has to follow setClock, so that frame timing starts from the stepping clock's reading and
    // not the system clock's.
    app->initFrameClock();
    return 0;
}

void GameHost::end()
{
    // Cleared before KelvoEnd, so that a refusal does not make the destructor try to end the game
    // a second time.
    m_running = false;
    if (KelvoEnd() != 0)
        throw StepFailure { "end", "KelvoEnd refused" };
}

intptr_t GameHost::message(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    intptr_t result = 0;
    // The return value only tells whether the export worked; the game's answer to the message
    // comes back through result.
    if (KelvoMessage(m_window, message, wParam, lParam, &result) != 0)
        throw StepFailure { "message", "KelvoMessage failed for message " + std::to_string(message) };
    return result;
}

void GameHost::frame()
{
    SDL_Event event;
    // Events for the hidden window are drained and dropped, since the game gets its input through
    // message alone.
    while (SDL_PollEvent(&event)) {
    }
    // The clock moves before the update, so the update finds one frame period gone by.
    m_clock.step();
    uint64_t due = 0;
    if (KelvoUpdate(&due) != 0)
        throw StepFailure { "frame " + std::to_string(m_frames), "KelvoUpdate failed" };
    // Counted after the update succeeds, so a failure reports how many frames were completed
    // before it.
    ++m_frames;
}

void GameHost::runUntil(const std::string& step, int32_t bound, const std::function<bool()>& holds)
{
    // The test runs before each frame and once more after the last: a bound of 3 allows three
    // frames and four tests, and a bound of 0 tests once without running a frame.
    for (int32_t i = 0; i < bound; ++i) {
        if (holds())
            return;
        frame();
    }
    if (!holds())
        throw StepFailure { step, "not reached within " + std::to_string(bound) + " frames" };
}

game::Game* GameHost::game() const
{
    return m_running ? game::Game::instance() : nullptr;
}

engine::TransitionScreen* GameHost::topScreen() const
{
    game::Game* g = game();
    if (!g)
        return nullptr;
    // The level-end screens show over the game screen, outside the screen manager.
    if (auto* end = dynamic_cast<game::LevelEndState*>(g->getCurrentState()))
        return end->getShownScreen();
    // Popups show on their own manager above the main screens: a popup state's, and the editor's choosers.
    engine::ScreenMgr* popups = as<game::FlowServices>(g).getPopupScreenMgr();
    // An incoming popup already counts, so the screen beneath is not offered for clicks while the
    // popup opens.
    const bool popup = isIn<game::PopupState>() || popups->getCurrentScreen() || popups->getIncomingScreen();
    engine::ScreenMgr* screens = popup ? popups : as<game::FlowServices>(g).getScreenMgr();
    if (!screens || screens->isBusy())
        return nullptr;
    return screens->getCurrentScreen();
}

engine::Component* GameHost::findButton(const std::string& action) const
{
    engine::TransitionScreen* screen = topScreen();
    const auto names = m_buttonsByAction.find(action);
    if (!screen || names == m_buttonsByAction.end())
        return nullptr;
    // A game screen keeps its buttons in a layout of its own (the editor's tool panel).
    auto* gameScreen = dynamic_cast<game::GameScreen*>(screen);
    engine::TransitionScreen* layout = gameScreen ? gameScreen->getLayout() : nullptr;
    for (const std::string& name : names->second) {
        engine::Component* found = screen->getComponent(name);
        if (!found && layout)
            found = layout->getComponent(name);
        auto* button = dynamic_cast<engine::Button*>(found);
        // A name may belong to something that is not a button, or to a hidden one; the search then
        // goes on with the action's next name.
        if (button && button->isVisible())
            return button;
    }
    return nullptr;
}

bool GameHost::buttonCentre(const std::string& action, engine::Point& centre) const
{
    engine::Component* button = findButton(action);
    if (!button)
        return false;
    // The bounds are in the parent's frame, whose origin is the button's absolute position less its own.
    const engine::RectF& bounds = button->getBounds();
    const engine::Vec2 origin = button->getAbsolutePosition() - button->getPosition();
    // With a parent origin of 100 and bounds from 10 to 50, the centre is 100 + 60 * 0.5 = 130.
    // Fractions are cut off, and the hit test below uses the cut values, so it checks the very
    // pixel that is clicked.
    centre = engine::Point(static_cast<int32_t>(origin.x + (bounds.left + bounds.right) * 0.5f),
        static_cast<int32_t>(origin.y + (bounds.top + bounds.bottom) * 0.5f));
    // The scene routes the mouse by this same hit test.
    engine::Vec2 probe { static_cast<float>(centre.x), static_cast<float>(centre.y) };
    // A hit on a child of the button counts as a hit on the button. If something else lies over
    // the centre the answer is false, and click keeps waiting.
    return isWithin(as<game::FlowServices>(game()).getRootScene()->hitTest(engine::Component::Input, probe), button);
}

void GameHost::click(const std::string& action, int32_t bound)
{
    const std::string step = "clicking \"" + action + "\"";
    // An action in no layout can never show up, so it fails at once instead of using up the bound.
    if (m_buttonsByAction.find(action) == m_buttonsByAction.end())
        throw StepFailure { step, "no shipped layout has a button with this action" };
    engine::Point centre;
    // No frame runs between the successful test and the click, so the centre is still current.
    runUntil(step, bound, [&] { return buttonCentre(action, centre); });
    clickAt(centre);
}

void GameHost::moveMouse(const engine::Point& point)
{
    message(os::WM_MOUSEMOVE, 0, os::makePointParam(point.x, point.y));
    frame();
}

void GameHost::clickAt(const engine::Point& point)
{
    // The pointer arrives a frame before the press, and press and release get a frame each, so a
    // click takes three frames.
    moveMouse(point);
    message(os::WM_LBUTTONDOWN, os::MK_LBUTTON, os::makePointParam(point.x, point.y));
    frame();
    message(os::WM_LBUTTONUP, 0, os::makePointParam(point.x, point.y));
    frame();
}

void GameHost::keyDown(int32_t virtualKey)
{
    // Runs no frame, so a caller can hold a key over as many frames as it likes. The last argument
    // is the repeat count.
    message(os::WM_KEYDOWN, static_cast<uintptr_t>(virtualKey), 1);
}

void GameHost::keyUp(int32_t virtualKey)
{
    // A key release message carries a repeat count of 1 with the previous-state and transition
    // bits set.
    message(os::WM_KEYUP, static_cast<uintptr_t>(virtualKey), 1 | os::kKeyWasDown | os::kKeyReleased);
}

void GameHost::key(int32_t virtualKey)
{
    keyDown(virtualKey);
    // This frame lets the game see the key down for one update before it is released.
    frame();
    keyUp(virtualKey);
    frame();
}

void GameHost::type(const std::string& text)
{
    for (const char c : text) {
        // The cast keeps characters above 127 positive: byte 0xE9 goes out as 233, where a signed
        // char would be sign-extended to a huge value.
        message(os::WM_CHAR, static_cast<unsigned char>(c), 1);
        frame();
    }
}

} // namespace e2e
