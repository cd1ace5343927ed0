#pragma once
// What a player sees of a component tree, checked by rules a laid-out screen keeps: every visible text and
// picture is drawn inside the 640x480 window, a text that sits on a panel lies inside that panel's face, a
// screen that is a window (one panel that holds every other panel of the screen) has every text on that
// window, a notice's text lies on its own badge, and no two visible texts of one screen overlap. A moment of
// play is held to more: no two texts overlap whatever screen they belong to, no text of the play lies over
// the HUD, and every notice, splat and letter banner lies inside the maze, but for the score points, which
// fly from the maze onto the HUD's score. The tree is walked as Container::draw walks it, so a hidden,
// faded-out or unselected part counts as not seen, and so does a part wholly outside the window (one that
// is still to slide in); a screen sliding in or out may cross the window's edge and pass under the texts of
// others. The maze's own pictures
// keep the maze's geometry and are not held to the window.
// Free of the test framework, so the play-through uses it too.

#include <string>
#include <vector>

#include "engine/core/Geometry.h"

namespace engine {
class Component;
}

namespace test {

struct DrawnPart {
    engine::Component* component = nullptr;
    bool isText = false;
    // Where it lands in the window, in pixels.
    engine::RectF rect { 0.0f, 0.0f, 0.0f, 0.0f };
    // The text, or the name of the picture's component.
    std::string what;
    // The screen (layout) it belongs to: texts of different screens, as a popup over the dimmed menu, are
    // not compared with each other.
    engine::Component* screen = nullptr;
    // A picture of the maze's world (walls, objects, creatures), drawn to the maze's own geometry.
    bool inWorld = false;
    // The notice or splat it is part of, if any.
    engine::Component* banner = nullptr;
};

// Every visible picture and text of the tree in drawing order.
std::vector<DrawnPart> drawnParts(engine::Component& root);

// One line per broken rule, each naming the parts and where they are; empty when the screen is sound.
std::vector<std::string> screenFaults(engine::Component& root);

// The faults of one moment of play on the game screen: those of screenFaults, texts of any two screens
// that overlap, texts of the play over the HUD's panel and notices or splats that leave the maze's area;
// score points on their way to the HUD's score may cross the HUD and land on its texts.
std::vector<std::string> momentFaults(engine::Component& root, engine::Component& hud, const engine::RectF& maze);

} // namespace test
