#include "game/app/editor/KindNames.h"

#include <exception>
#include <set>

#include "engine/core/App.h"
#include "engine/core/Ref.h"
#include "game/world/StringTable.h"

namespace game {

namespace {

void log(const std::string& text)
{
    if (engine::App* app = engine::getApp())
        app->log("KindNames: %s\n", text.c_str());
}

// Read on the first look-up; a table that fails to load is tried again at the next, and meanwhile every
// kind keeps its class name.
const StringTable* table()
{
    static engine::Ref<StringTable> names;
    static bool told = false;
    if (names || !engine::getApp())
        return names.get();
    engine::Ref<StringTable> loaded = new StringTable;
    try {
        loaded->load(KindNames::kFile);
        names = loaded;
    } catch (const std::exception& error) {
        if (!told)
            log(std::string(KindNames::kFile) + " did not load (" + error.what() + "); class names are shown");
        told = true;
    }
    return names.get();
}

} // namespace

std::string KindNames::of(const std::string& className)
{
    const StringTable* names = table();
    const std::string name = names ? names->getString(className) : std::string(StringTable::kMissingString);
    if (name != StringTable::kMissingString)
        return name;
    static std::set<std::string> logged;
    if (logged.insert(className).second)
        log("no name for \"" + className + "\" in " + kFile);
    return className;
}

} // namespace game
