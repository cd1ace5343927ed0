#pragma once
// What a player sees of a component tree, checked by rules a laid-out screen keeps: every visible text and
// picture is drawn inside the 640x480 window, a text that sits on a panel lies inside that panel's face, and
// no two visible texts overlap. The tree is walked as Container::draw walks it, so a hidden, faded-out or
// unselected part counts as not seen. Free of the test framework, so the play-through uses it too.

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
};

// Every visible picture and text of the tree in drawing order.
std::vector<DrawnPart> drawnParts(engine::Component& root);

// One line per broken rule, each naming the parts and where they are; empty when the screen is sound.
std::vector<std::string> screenFaults(engine::Component& root);

} // namespace test
