#pragma once
// The readers of the monster manifest's elements: the root, which starts a type for every "monsterType"
// element that no other reader takes, and one type with its parameter sets.

#include <string>

#include "engine/core/Ref.h"
#include "engine/io/XmlHandler.h"

namespace game {

class LoadReport;
class MonsterManifest;
class MonsterParamSet;
class MonsterType;

class MonsterManifestReader : public engine::XmlElementHandler {
public:
    // report gathers the values dropped while reading.
    MonsterManifestReader(MonsterManifest& manifest, engine::XmlHandlerStack& stack, LoadReport& report);

    void startElement(const std::string& name, const engine::AttributeSet& attributes) override;

private:
    MonsterManifest& m_manifest;
    engine::XmlHandlerStack& m_stack;
    LoadReport& m_report;
};

class MonsterTypeReader : public engine::XmlElementHandler {
public:
    // Reads the element's own attributes into the type at once.
    MonsterTypeReader(MonsterType& type, const engine::AttributeSet& attributes, engine::XmlHandlerStack& stack,
        LoadReport& report);

    // "moveParams", "fleeParams" and "classParams" fill the type; every child's own children, and any other
    // child, are skipped whole.
    void startElement(const std::string& name, const engine::AttributeSet& attributes) override;

private:
    // The set's attributes, each number it cannot use noted.
    MonsterParamSet* readParams(const std::string& element, const engine::AttributeSet& attributes);
    void noteUnusable(const std::string& element, const engine::AttributeSet& attributes, bool negativeAllowed);

    engine::Ref<MonsterType> m_type;
    engine::XmlHandlerStack& m_stack;
    LoadReport& m_report;
};

} // namespace game
