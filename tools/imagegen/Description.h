#pragma once
// A picture description: named colours, named styles and the pictures, each an output file, a size, a seed
// and the list of drawing steps that paint it. Read from XML with the engine's parser:
//
//   <imagegen>
//     <color name="ink" value="2b1b30"/>
//     <style name="stone" fill="sand" outline="ink" width="2" bevel="3"/>
//     <picture name="wallPost" file="res/Themes/meadow/wallPost.png" size="17,37" seed="7">
//       <ellipse style="stone" center="8.5,26" radii="7,7" height="10"/>
//     </picture>
//   </imagegen>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/io/AttributeSet.h"

namespace imagegen {

struct Step {
    std::string kind;
    engine::AttributeSet attributes;
};

struct Picture {
    std::string name;
    std::string file;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t seed = 0;
    // A JPEG picture whose alpha goes to a "_name.png" mask beside it.
    bool mask = false;
    std::vector<Step> steps;
};

struct Description {
    std::map<std::string, engine::Color> colors;
    std::map<std::string, engine::AttributeSet> styles;
    std::vector<Picture> pictures;

    // "rrggbb", "rrggbbaa" (a leading '#' allowed) or a colour name, optionally followed by "+0.3" (lighter),
    // "-0.3" (darker) or "/0.5" (alpha times 0.5). Throws engine::Exception on an unknown colour.
    engine::Color color(const std::string& text) const;
};

// Reads a description file from disk into `description` (adding to what it holds). Throws
// engine::Exception with the file and the reason when the file does not parse or is inconsistent.
void readDescription(const std::string& path, Description& description);

} // namespace imagegen
