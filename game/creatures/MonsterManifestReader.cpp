#include "game/creatures/MonsterManifestReader.h"

#include "engine/io/AttributeSet.h"
#include "game/creatures/MonsterManifest.h"
#include "game/creatures/MonsterType.h"

namespace game {

namespace {

constexpr const char* kTypeElement = "monsterType";

// Takes an element and everything inside it; nested elements of the same name each get their own, so the
// element's end tag is the one that ends it.
class SkippedElementReader : public engine::XmlElementHandler {
public:
    SkippedElementReader(const std::string& name, engine::XmlHandlerStack& stack)
        : XmlElementHandler(name, nullptr)
        , m_stack(stack)
    {
    }

    void startElement(const std::string& name, const engine::AttributeSet&) override
    {
        m_stack.push(new SkippedElementReader(name, m_stack));
    }

private:
    engine::XmlHandlerStack& m_stack;
};

} // namespace

MonsterManifestReader::MonsterManifestReader(MonsterManifest& manifest, engine::XmlHandlerStack& stack)
    : XmlElementHandler("monsterManifest", &manifest)
    , m_manifest(manifest)
    , m_stack(stack)
{
}

void MonsterManifestReader::startElement(const std::string& name, const engine::AttributeSet& attributes)
{
    if (name != kTypeElement)
        return;
    MonsterType* type = new MonsterType;
    m_manifest.addType(type);
    m_stack.push(new MonsterTypeReader(*type, attributes, m_stack));
}

MonsterTypeReader::MonsterTypeReader(
    MonsterType& type, const engine::AttributeSet& attributes, engine::XmlHandlerStack& stack)
    : XmlElementHandler(kTypeElement, &type)
    , m_type(&type)
    , m_stack(stack)
{
    type.setAiClass(attributes.getString("aiClass", ""));
    type.setName(attributes.getString("name", ""));
    type.setEditorImage(attributes.getString("editorImg", ""));
    type.setMoveChangeFreq(attributes.getIntRange("moveChangeFreq", { 0, 0 }));
}

void MonsterTypeReader::startElement(const std::string& name, const engine::AttributeSet& attributes)
{
    if (name == "moveParams")
        m_type->addMoveParams(new MonsterParamSet(attributes));
    else if (name == "fleeParams")
        m_type->setFleeParams(new MonsterParamSet(attributes));
    else if (name == "classParams")
        m_type->setClassParams(attributes);
    m_stack.push(new SkippedElementReader(name, m_stack));
}

} // namespace game
