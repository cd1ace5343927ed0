/*
 * Turns the manifest's XML events into monster types. For each type element the root reader adds
 * an empty type to the manifest and pushes a second reader, which fills that type from the
 * element's attributes and then from its children. Numbers the parameter sets will drop are noted
 * in the load report from the raw attributes, while their text is still there to quote.
 */
#include "game/creatures/MonsterManifestReader.h"

#include "engine/io/AttributeSet.h"
#include "game/creatures/MonsterManifest.h"
#include "game/creatures/MonsterType.h"
#include "game/world/LoadReport.h"

namespace game {

namespace {

constexpr const char* kTypeElement = "monsterType";

} // namespace

MonsterManifestReader::MonsterManifestReader(
    MonsterManifest& manifest, engine::XmlHandlerStack& stack, LoadReport& report)
    : XmlElementHandler("monsterManifest", &manifest)
    , m_manifest(manifest)
    , m_stack(stack)
    , m_report(report)
{
}

void MonsterManifestReader::startElement(const std::string& name, const engine::AttributeSet& attributes)
{
    // Other elements push no reader, so a type element nested inside one still arrives here.
    if (name != kTypeElement)
        return;
    MonsterType* type = new MonsterType;
    // Added before its content is read, so a type cut short by a parse error stays in the manifest
    // and goes through the same check as the others.
    m_manifest.addType(type);
    m_stack.push(new MonsterTypeReader(*type, attributes, m_stack, m_report));
}

MonsterTypeReader::MonsterTypeReader(
    MonsterType& type, const engine::AttributeSet& attributes, engine::XmlHandlerStack& stack, LoadReport& report)
    : XmlElementHandler(kTypeElement, &type)
    , m_type(&type)
    , m_stack(stack)
    , m_report(report)
{
    type.setAiClass(attributes.getString("aiClass", ""));
    // Set before any child element arrives, because the notes on unusable numbers quote the type's
    // name.
    type.setName(attributes.getString("name", ""));
    type.setEditorImage(attributes.getString("editorImg", ""));
    type.setMoveChangeFreq(attributes.getIntRange("moveChangeFreq", { 0, 0 }));
}

void MonsterTypeReader::startElement(const std::string& name, const engine::AttributeSet& attributes)
{
    if (name == "moveParams") {
        // Movement sets add up in file order, while a repeated fleeParams or classParams replaces
        // the one before.
        m_type->addMoveParams(readParams(name, attributes));
    } else if (name == "fleeParams") {
        m_type->setFleeParams(readParams(name, attributes));
    } else if (name == "classParams") {
        // Class parameters may be negative, so only numbers that are not finite are noted. The
        // flag has to match the filter setClassParams applies, or the report would differ from
        // what is dropped.
        noteUnusable(name, attributes, true);
        m_type->setClassParams(attributes);
    }
    // Pushed for the known children too; without it a moveParams nested inside another child would
    // be read as a set of this type.
    m_stack.push(new engine::XmlSkipHandler(name, m_stack));
}

MonsterParamSet* MonsterTypeReader::readParams(const std::string& element, const engine::AttributeSet& attributes)
{
    // False matches the filter in the MonsterParamSet constructor, which drops negative numbers as
    // well.
    noteUnusable(element, attributes, false);
    return new MonsterParamSet(attributes);
}

void MonsterTypeReader::noteUnusable(
    const std::string& element, const engine::AttributeSet& attributes, bool negativeAllowed)
{
    for (const std::string& key : MonsterParamSet::unusableKeys(attributes, negativeAllowed))
        m_report.note(negativeAllowed ? "number that is no number dropped; the default is used"
                                      : "number that is negative or no number dropped; the default is used",
            m_type->getName() + " " + element + " " + key + "=\"" + attributes.getString(key, "") + "\"");
}

} // namespace game
