/*
 * Flattens a tree of components into a list of rectangles in window coordinates and looks for
 * layout faults among them. walk carries a Frame down the tree and lists the texts and pictures in
 * the order they are visited, which the checks take as the drawing order: what a text sits on is
 * searched for backwards from it. screenFaults checks the window's edges, the panels under texts
 * and texts of one screen that overlap; momentFaults adds the rules for the HUD, the maze's area
 * and texts of different screens.
 */
#include "support/ScreenCheck.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <set>

#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Font.h"
#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selector.h"
#include "engine/ui/SplatFactory.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/TextItem.h"
#include "engine/ui/TransitionScreen.h"
#include "game/world/GameScreen.h"
#include "game/world/LetterBanner.h"
#include "game/world/PopupBanner.h"

namespace test {

namespace {

constexpr float kWindowWidth = 640.0f;
constexpr float kWindowHeight = 480.0f;
// A part this faint is not seen.
constexpr float kSeenAlpha = 0.05f;
// Pictures at least this big are panels that texts sit on; smaller ones are sprites and icons.
constexpr float kPanelWidth = 60.0f;
constexpr float kPanelHeight = 24.0f;
// The rim of a panel (its frame) is not part of its face: a text must keep this far inside.
constexpr float kRimShare = 0.04f;
constexpr float kRimMost = 12.0f;
// Rounding in the blitters: overlaps and overhangs this small are not seen.
constexpr float kSlack = 1.0f;
// Pictures that reach in from beyond the window by design: the story's vine hangs from above it.
const std::set<std::string> kFromOutside = { "hose" };
// Full screens whose biggest panel is one part of them among titles, tabs and buttons around it, not a
// window that holds their texts.
const std::set<std::string> kNotWindows = { "res/screenLayouts/highScoreScreen.xml",
    "res/screenLayouts/mapScreenLayout.xml", "res/screenLayouts/mapScreenTrophyLayout.xml" };

// What a component takes over from its ancestors: a position p lands at origin + scale * p, and
// alpha is the product so far. The screen and the banner are the nearest enclosing ones, and
// inWorld tells whether that nearest screen is the game screen.
struct Frame {
    engine::Vec2 origin { 0.0f, 0.0f };
    engine::Vec2 scale { 1.0f, 1.0f };
    float alpha = 1.0f;
    engine::Component* screen = nullptr;
    bool inWorld = false;
    engine::Component* banner = nullptr;
};

// Brings a rectangle given about a component's own position into window coordinates. With origin
// 100, scale 2, position 10 and own scale 0.5, local -8 to 8 becomes 112 to 128. A negative scale
// swaps the edges, so normalize has to put them back in order before the comparisons.
engine::RectF placed(const Frame& frame, const engine::Vec2& position, const engine::Vec2& ownScale,
    const engine::RectF& local)
{
    const float x = frame.origin.x + frame.scale.x * position.x;
    const float y = frame.origin.y + frame.scale.y * position.y;
    const float sx = frame.scale.x * ownScale.x, sy = frame.scale.y * ownScale.y;
    engine::RectF rect(x + sx * local.left, y + sy * local.top, x + sx * local.right, y + sy * local.bottom);
    rect.normalize();
    return rect;
}

// The text's lines as TextItem::recalcBounds lays them out, about the text's own position.
bool textRect(engine::TextItem& text, engine::RectF& local)
{
    engine::Font* font = text.getFont();
    if (!font || text.getText().empty())
        return false;
    int32_t widest = 0;
    // A text of nothing but spaces shows nothing, so it must not count as overlapping or running
    // off anything.
    bool blank = true;
    for (const std::string& line : text.getLines()) {
        widest = std::max(widest, font->getStringWidth(line));
        blank = blank && line.find_first_not_of(' ') == std::string::npos;
    }
    if (blank)
        return false;
    const float width = static_cast<float>(widest);
    const float height = static_cast<float>(text.getLines().size()) * static_cast<float>(font->getLineHeight());
    // For a width of 80, left is 0 by default, -40 for alignment 1 and -80 for alignment 2; the
    // vertical rule is the same with the height.
    float left = 0.0f, top = 0.0f;
    if (text.getXAlign() == 1)
        left = -width * 0.5f;
    else if (text.getXAlign() == 2)
        left = -width;
    if (text.getYAlign() == 1)
        top = -height * 0.5f;
    else if (text.getYAlign() == 2)
        top = -height;
    local.set(left, top, left + width, top + height);
    return true;
}

bool imageRect(engine::Image& image, engine::RectF& local)
{
    engine::Bitmap* bitmap = image.getBitmap();
    if (!bitmap || bitmap->getWidth() <= 0 || bitmap->getHeight() <= 0)
        return false;
    // The pivot is the point that lands on the image's position: a 32 by 32 bitmap with its pivot
    // at (16,16) reaches from -16 to 16 both ways.
    const engine::Point pivot = bitmap->getPivot();
    local.set(static_cast<float>(-pivot.x), static_cast<float>(-pivot.y),
        static_cast<float>(bitmap->getWidth() - pivot.x), static_cast<float>(bitmap->getHeight() - pivot.y));
    return true;
}

// Visits depth first, children in index order. Texts and images are leaves here: they are placed
// with the parent's frame, because placed adds their own position and scale itself. The caller
// must have checked that the component is visible.
void walk(engine::Component& component, const Frame& parent, std::vector<DrawnPart>& out)
{
    Frame frame = parent;
    frame.alpha = parent.alpha * component.getAlpha();
    if (auto* text = dynamic_cast<engine::TextItem*>(&component)) {
        engine::RectF local;
        if (frame.alpha >= kSeenAlpha && textRect(*text, local))
            out.push_back({ text, true, placed(parent, component.getPosition(), component.getScale(), local),
                text->getText(), parent.screen, parent.inWorld, parent.banner });
        return;
    }
    if (auto* image = dynamic_cast<engine::Image*>(&component)) {
        engine::RectF local;
        if (frame.alpha >= kSeenAlpha && imageRect(*image, local))
            out.push_back({ image, false, placed(parent, component.getPosition(), component.getScale(), local),
                component.getName(), parent.screen, parent.inWorld, parent.banner });
        return;
    }
    auto* container = dynamic_cast<engine::Container*>(&component);
    if (!container)
        return;
    if (dynamic_cast<engine::ScreenLayout*>(container)) {
        frame.screen = container;
        // Set anew at each screen layout, so an ordinary screen nested in the game screen is no
        // longer part of the world.
        frame.inWorld = dynamic_cast<game::GameScreen*>(container) != nullptr;
    }
    if (dynamic_cast<game::PopupBanner*>(container) || dynamic_cast<engine::Splat*>(container)
        || dynamic_cast<game::LetterBanner*>(container))
        frame.banner = container;
    frame.origin = engine::Vec2(parent.origin.x + parent.scale.x * component.getPosition().x,
        parent.origin.y + parent.scale.y * component.getPosition().y);
    frame.scale = engine::Vec2(parent.scale.x * component.getScale().x, parent.scale.y * component.getScale().y);
    // A hidden child is skipped together with everything below it.
    const auto visit = [&](engine::Component* child) {
        if (child && child->testFlags(engine::Component::Visible))
            walk(*child, frame, out);
    };
    // Of a selector's children just the selected one is walked; the others share its place and
    // would be reported as overlapping it.
    if (auto* selector = dynamic_cast<engine::Selector*>(container)) {
        if (selector->isVisible())
            visit(selector->getSelected());
        return;
    }
    for (size_t i = 0; i < container->getChildCount(); ++i)
        visit(container->getChild(i));
}

std::string describe(const DrawnPart& part)
{
    // Gives texts such as: text "Play" at (10,20)-(90,40). snprintf cuts off what does not fit in
    // the buffer.
    char where[96];
    std::snprintf(where, sizeof where, " at (%.0f,%.0f)-(%.0f,%.0f)", part.rect.left, part.rect.top, part.rect.right,
        part.rect.bottom);
    return (part.isText ? "text \"" + part.what + "\"" : "picture " + part.what) + where;
}

// A picture that covers the whole window is a backdrop and no panel; one of 640 by 100 still
// counts, as both sides must reach the window's size to rule it out.
bool isPicturePanelSized(const DrawnPart& part)
{
    return !part.isText && part.rect.width() >= kPanelWidth && part.rect.height() >= kPanelHeight
        && !(part.rect.width() >= kWindowWidth && part.rect.height() >= kWindowHeight);
}

// The maze's own pictures (floors, walls, creatures) are not panels that texts sit on.
bool isPanel(const DrawnPart& part)
{
    return isPicturePanelSized(part) && !part.inWorld;
}

// A frame is as thick all round: a tall narrow panel has a rim as thin as its narrow side asks.
engine::RectF face(const engine::RectF& panel)
{
    // A panel of 200 by 50 gets a rim of 2, from its narrow side; from a narrow side of 300 on the
    // rim stays at 12.
    const float rim = std::min(kRimMost, std::min(panel.width(), panel.height()) * kRimShare);
    return engine::RectF(panel.left + rim, panel.top + rim, panel.right - rim, panel.bottom - rim);
}

bool within(const engine::RectF& outer, const engine::RectF& inner)
{
    return inner.left >= outer.left - kSlack && inner.top >= outer.top - kSlack && inner.right <= outer.right + kSlack
        && inner.bottom <= outer.bottom + kSlack;
}

bool overlap(const engine::RectF& a, const engine::RectF& b)
{
    // The shared strip must be wider than the slack both ways: spans 0 to 50 and 49 to 90 share 1
    // and do not overlap, while 48 to 90 would.
    return std::min(a.right, b.right) - std::max(a.left, b.left) > kSlack
        && std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > kSlack;
}

using PartTest = std::function<bool(const DrawnPart&)>;

// The panel of the screen (or notice) that every other panel of it lies on, if there is one.
const DrawnPart* windowOf(const std::vector<DrawnPart>& parts, const PartTest& belongs)
{
    // A notice's badge is a picture of the maze's world, and still the panel of its text.
    const auto panel = [](const DrawnPart& p) { return p.banner ? isPicturePanelSized(p) : isPanel(p); };
    // The biggest panel by area is the candidate, the earlier one on a tie. The pointer returned
    // is into parts, so the list must not change while it is used.
    const DrawnPart* window = nullptr;
    for (const DrawnPart& part : parts)
        if (belongs(part) && panel(part)
            && (!window || part.rect.width() * part.rect.height() > window->rect.width() * window->rect.height()))
            window = &part;
    if (!window)
        return nullptr;
    // One panel that reaches outside the candidate means the panels stand side by side, and then
    // there is no window to hold the texts to.
    for (const DrawnPart& part : parts)
        if (belongs(part) && panel(part) && !within(window->rect, part.rect))
            return nullptr;
    return window;
}

// A screen that is a window, and a notice with a badge, holds its texts on the face of that panel.
void expectTextsOnTheirWindows(const std::vector<DrawnPart>& parts, std::vector<std::string>& faults)
{
    // A part of a notice counts for its notice and not for the screen around it, so a notice may
    // lie across a screen's window without a fault.
    std::set<engine::Component*> screens, banners;
    for (const DrawnPart& part : parts) {
        if (part.banner)
            banners.insert(part.banner);
        else if (!part.inWorld)
            screens.insert(part.screen);
    }
    const auto hold = [&](const PartTest& belongs) {
        const DrawnPart* window = windowOf(parts, belongs);
        if (!window)
            return;
        for (const DrawnPart& part : parts)
            if (part.isText && belongs(part) && !within(face(window->rect), part.rect))
                faults.push_back(describe(part) + " does not lie on its window, " + describe(*window));
    };
    // The screen is null for parts outside any screen layout; those are not held to a window.
    for (engine::Component* screen : screens)
        if (screen && !kNotWindows.count(screen->getName()))
            hold([screen](const DrawnPart& p) { return !p.banner && !p.inWorld && p.screen == screen; });
    for (engine::Component* banner : banners)
        hold([banner](const DrawnPart& p) { return p.banner == banner; });
}

bool inside(engine::Component* part, engine::Component& ancestor)
{
    // The climb starts at the part itself, so a component counts as inside itself.
    for (engine::Component* c = part; c; c = c->getParent())
        if (c == &ancestor)
            return true;
    return false;
}

// A screen sliding in or out crosses the window's edge on its way.
bool inTransition(const DrawnPart& part)
{
    // A part without a screen gives a null cast, and so counts as not in transition.
    auto* screen = dynamic_cast<engine::TransitionScreen*>(part.screen);
    return screen && !screen->isSettled();
}

// Score points fly from the maze to the HUD's score.
bool isScoreFlight(const DrawnPart& part)
{
    return part.banner && part.banner->getName() == "scoreSplat";
}

} // namespace

std::vector<DrawnPart> drawnParts(engine::Component& root)
{
    std::vector<DrawnPart> out;
    // walk tests the flag of children but not of the component it is given, so the root is tested
    // here. The default frame makes the root's parent coordinates the window's.
    if (root.testFlags(engine::Component::Visible))
        walk(root, Frame {}, out);
    return out;
}

std::vector<std::string> screenFaults(engine::Component& root)
{
    const engine::RectF window(0.0f, 0.0f, kWindowWidth, kWindowHeight);
    std::vector<DrawnPart> parts = drawnParts(root);
    // Parts wholly outside the window are not seen and are dropped. remove_if keeps the order of
    // the rest, which the search for panels below relies on.
    parts.erase(std::remove_if(parts.begin(), parts.end(), [&](const DrawnPart& p) { return !overlap(window, p.rect); }),
        parts.end());
    std::vector<std::string> faults;
    for (size_t i = 0; i < parts.size(); ++i) {
        const DrawnPart& part = parts[i];
        // Pictures of the world may be cut by the window's edge, but texts are held inside it even
        // in the world.
        const bool heldToWindow = part.isText || (!part.inWorld && !kFromOutside.count(part.what));
        if (heldToWindow && !within(window, part.rect) && !inTransition(part))
            faults.push_back(describe(part) + " is not inside the window");
        if (!part.isText)
            continue;
        // Going back from the text, the first overlapping panel is the topmost one under it. The
        // break after it keeps deeper panels, which that one covers, from being compared too.
        for (size_t j = i; j-- > 0;) {
            if (!isPanel(parts[j]) || !overlap(parts[j].rect, part.rect))
                continue;
            // A panel still sliding past beneath another screen's text is not what that text sits
            // on.
            const bool slidingUnder = inTransition(parts[j]) && parts[j].screen != part.screen;
            if (!within(face(parts[j].rect), part.rect) && !slidingUnder && !isScoreFlight(part))
                faults.push_back(describe(part) + " runs off the panel it sits on, " + describe(parts[j]));
            break;
        }
        // Looking just at earlier parts reports each pair once. Texts of different screens are
        // left to momentFaults, since one screen may rightly cover another.
        for (size_t j = 0; j < i; ++j)
            if (parts[j].isText && parts[j].screen == part.screen && overlap(parts[j].rect, part.rect))
                faults.push_back(describe(part) + " overlaps " + describe(parts[j]));
    }
    expectTextsOnTheirWindows(parts, faults);
    return faults;
}

// Needs hud to be within root's tree, as its parts are recognised by climbing their parents. The
// parts are gathered afresh, so those outside the window, which screenFaults drops, are checked
// here against the maze's area.
std::vector<std::string> momentFaults(engine::Component& root, engine::Component& hud, const engine::RectF& maze)
{
    std::vector<std::string> faults = screenFaults(root);
    const std::vector<DrawnPart> parts = drawnParts(root);
    // The HUD's own panel: its biggest picture.
    engine::RectF hudArea(kWindowWidth, 0.0f, kWindowWidth, 0.0f);
    // hudArea starts with no width, so the first HUD panel replaces it. If there is none it
    // overlaps nothing, and the check against the HUD reports no fault.
    for (const DrawnPart& part : parts)
        if (isPanel(part) && inside(part.component, hud)
            && part.rect.width() * part.rect.height() > hudArea.width() * hudArea.height())
            hudArea = part.rect;
    for (size_t i = 0; i < parts.size(); ++i) {
        const DrawnPart& part = parts[i];
        const bool ofHud = inside(part.component, hud);
        const bool flying = isScoreFlight(part);
        if (part.isText && !ofHud && !flying && overlap(hudArea, part.rect))
            faults.push_back(describe(part) + " lies over the HUD");
        // Pictures and texts of a notice are both held to the maze's area; score points are let
        // off because they have to leave it to reach the HUD.
        if (part.banner && !flying && !within(maze, part.rect))
            faults.push_back(describe(part) + " is not inside the maze's area");
        if (!part.isText)
            continue;
        for (size_t j = 0; j < i; ++j) {
            // Score points arriving on the HUD's own texts are expected to cover them.
            const bool landing = flying && inside(parts[j].component, hud);
            // Takes the pairs of texts on different screens, where screenFaults takes those on the
            // same one, so a pair is not reported twice.
            if (parts[j].isText && parts[j].screen != part.screen && !landing && overlap(parts[j].rect, part.rect))
                faults.push_back(describe(part) + " overlaps " + describe(parts[j]));
        }
    }
    return faults;
}

} // namespace test
