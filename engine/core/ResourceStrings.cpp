/*
 * Finds a text by its id with a linear search through a small constant table and returns it as a
 * string of its own.
 */
#include "engine/core/ResourceStrings.h"

namespace engine {

namespace {

struct ResourceString {
    int32_t id;
    const char* text;
};

constexpr ResourceString kResourceStrings[] = {
    {kCompanyNameString, "Vantaro"},
    {kProgramNameString, "OttumDash!"},
    {kGameTitleString, "Ottum Dash!"},
};

} // namespace

std::string resourceString(int32_t id)
{
    for (const ResourceString& entry : kResourceStrings) {
        if (entry.id == id)
            return entry.text;
    }
    return "";
}

} // namespace engine
