/*
 * Loads the monster types in two passes: the XML readers first add every type they meet, then the
 * types their class could not play are removed. Lookup by index or name works on what is left, so
 * an index counts the kept types and not the elements of the file. A parse error ends the first
 * pass early but does not skip the second.
 */
#include "game/creatures/MonsterManifest.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "engine/core/App.h"
#include "engine/io/ReadFailure.h"
#include "engine/io/XmlHandler.h"
#include "game/creatures/MonsterManifestReader.h"
#include "game/world/LoadReport.h"

namespace game {

namespace {

// Why a class could not play the type, or nothing when it can.
std::optional<std::string> unplayableReason(const MonsterType& type, const MonsterClassLookup& classes)
{
    // Calling an empty std::function would throw, so an empty lookup answers like an unknown
    // class, and every type is then dropped.
    const std::optional<MonsterSetUse> use = classes ? classes(type.getAiClass()) : std::nullopt;
    if (!use)
        return "aiClass \"" + type.getAiClass() + "\" is no monster class";
    // Has to come before the count check, because a class that ignores its sets may have none.
    if (*use == MonsterSetUse::None)
        return std::nullopt;
    if (type.getMoveParamCount() == 0)
        return std::string("it has no moveParams");
    if (*use == MonsterSetUse::FirstSet)
        return std::nullopt;
    // One set without a mover rejects the whole type, since the weighted pick could land on it.
    // The message counts from 1: with the sets "Wander" and "Fly" it names moveParams 2.
    for (int32_t i = 0; i < type.getMoveParamCount(); ++i) {
        const MonsterParamSet* params = type.getMoveParams(i);
        if (!params->namesMover())
            return "moveParams " + std::to_string(i + 1) + " has the movement type \"" + params->getMoveType()
                + "\"";
    }
    return std::nullopt;
}

} // namespace

MonsterManifest::MonsterManifest() = default;

MonsterManifest::~MonsterManifest() = default;

bool MonsterManifest::load(const std::string& path, const MonsterClassLookup& classes)
{
    // Cleared before parsing, so a failed load never leaves types of an earlier one. The list
    // gives up its references here, so a plain pointer from getType or findType does not keep its
    // type alive across a reload.
    m_types.clear();
    bool parsed = true;
    LoadReport report("MonsterManifest " + path);
    try {
        engine::XmlHandlerStack stack;
        stack.push(new MonsterManifestReader(*this, stack, report));
        engine::getApp()->parseXmlFile(path, &stack);
    } catch (const std::exception& error) {
        engine::getApp()->log(
            "MonsterManifest::load: %s: %s\n", path.c_str(), engine::readFailureText(error).c_str());
        parsed = false;
    }
    report.flush();
    // Has to wait for the end of parsing: a type joins the list before its child elements are
    // read, so until then it may still lack its movement sets.
    dropUnplayable(classes);
    return parsed;
}

void MonsterManifest::dropUnplayable(const MonsterClassLookup& classes)
{
    std::erase_if(m_types, [&](const engine::Ref<MonsterType>& type) {
        const std::optional<std::string> reason = unplayableReason(*type, classes);
        if (reason)
            engine::getApp()->log(
                "MonsterManifest: skipping monster type \"%s\": %s\n", type->getName().c_str(), reason->c_str());
        return reason.has_value();
    });
}

MonsterType* MonsterManifest::getType(int32_t index) const
{
    if (index < 0 || index >= getTypeCount())
        throw std::out_of_range("invalid vector<T> subscript");
    return m_types[static_cast<size_t>(index)].get();
}

MonsterType* MonsterManifest::findType(const std::string& name) const
{
    // When names repeat, the first kept type in file order wins; an unplayable one is already gone
    // and does not hide a later namesake.
    auto it = std::find_if(m_types.begin(), m_types.end(),
        [&](const engine::Ref<MonsterType>& type) { return type->getName() == name; });
    return it == m_types.end() ? nullptr : it->get();
}

void MonsterManifest::addType(MonsterType* type)
{
    m_types.emplace_back(type);
}

} // namespace game
