/*
 * Keeps a table from class name to class record and builds grid objects through the record's
 * create function. Names pass a fixed list before they enter the table, and a lookup first makes
 * sure the world's own classes are in it.
 */
#include "game/world/ObjectFactory.h"

#include <algorithm>
#include <map>

#include "engine/core/Exception.h"
#include "engine/core/StringUtils.h"
#include "game/world/AutoSort.h"
#include "game/world/ChainCounter.h"
#include "game/world/ColorChanger.h"
#include "game/world/FallIn.h"
#include "game/world/FreezePickup.h"
#include "game/world/WarpHole.h"
#include "game/world/WimbitPop.h"
#include "game/world/ZoogZapper.h"

namespace game {

namespace {

struct Registry {
    std::map<std::string, const ClassRecord*> classes;
    bool registered = false;
};

// Built on first use, so a class can be added during the static initialisation of another unit
// without depending on construction order.
Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

const std::vector<std::string>& ObjectFactory::factoryNames()
{
    static const std::vector<std::string> names { "ChainCounter", "SimpleZoog", "CloakZoog", "ArmorZoog",
        "FireZoog", "GuardZoog", "BombShooterZoog", "GenericZoog", "ShooterZoog", "TunnelZoog", "WarpHole",
        "ColorChanger", "WimbitPop", "ZoogZapper", "FreezePickup", "FallIn", "AutoSort", "GrandMasterZoog" };
    return names;
}

bool ObjectFactory::addClass(const ClassRecord& record)
{
    const std::vector<std::string>& names = factoryNames();
    if (!record.create || std::find(names.begin(), names.end(), record.name) == names.end())
        return false;
    // The table keeps the address, not a copy, so the record must live as long as the registry.
    // Adding a name again replaces the earlier record.
    registry().classes[record.name] = &record;
    return true;
}

void ObjectFactory::registerClasses()
{
    Registry& reg = registry();
    // addClass does not set this flag, so classes added from outside beforehand do not keep the
    // world's own from being registered at the first lookup.
    if (reg.registered)
        return;
    reg.registered = true;
    addClass(WarpHole::classRecord());
    for (const ClassRecord* record : { &ChainCounter::classRecord(), &ColorChanger::classRecord(),
             &FallIn::classRecord(), &FreezePickup::classRecord(), &ZoogZapper::classRecord(),
             &AutoSort::classRecord(), &WimbitPop::classRecord() })
        addClass(*record);
}

const ClassRecord& ObjectFactory::findClass(const std::string& name)
{
    registerClasses();
    auto it = registry().classes.find(name);
    if (it == registry().classes.end())
        throw engine::Exception(engine::formatChecked("Construction Error (%s)", { name }));
    return *it->second;
}

GridObject* ObjectFactory::create(const std::string& name, Level* owner)
{
    return findClass(name).create(owner);
}

bool ObjectFactory::isKnown(const std::string& name)
{
    registerClasses();
    return registry().classes.count(name) != 0;
}

} // namespace game
