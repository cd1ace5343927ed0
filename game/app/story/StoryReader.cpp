/*
 * Turns a script's XML element events into a Sequence. Readers sit on a handler stack: StoryReader
 * takes what comes at the top level, begins a sequence at each "sequence" tag and, for a step tag,
 * looks up a maker in a table and pushes the reader it makes. A step reader does its work in its
 * constructor, so steps join the sequence in tag order, and afterwards it only absorbs nested
 * elements. readScript runs the whole path: push the root reader, parse, take the sequence out.
 */
#include "game/app/story/StoryReader.h"

#include <exception>
#include <functional>
#include <map>

#include "engine/core/App.h"
#include "engine/io/AttributeSet.h"
#include "engine/io/ReadFailure.h"
#include "engine/ui/ScreenLayout.h"
#include "game/app/story/Sequence.h"
#include "game/app/story/StoryStep.h"
#include "game/world/Theme.h"

namespace game {

namespace {

using ReaderMaker = std::function<StoryStepReader*(const std::string&, engine::XmlHandlerStack&,
    const engine::AttributeSet&, Sequence&, const std::string&)>;

// Gives the readers' constructors one common function type, so that one table can hold them. A
// reader class used here needs a constructor with these five parameters in this order.
template <typename Reader> ReaderMaker maker()
{
    return [](const std::string& name, engine::XmlHandlerStack& stack, const engine::AttributeSet& attributes,
               Sequence& sequence,
               const std::string& file) { return new Reader(name, stack, attributes, sequence, file); };
}

// Built at the first call and kept. The names match exactly, so "waitEvent" is found and
// "waitevent" is not; a new kind of step needs a row here.
const std::map<std::string, ReaderMaker>& stepReaders()
{
    static const std::map<std::string, ReaderMaker> readers {
        { "dialog", maker<DialogStepReader>() },
        { "event", maker<EventStepReader>() },
        { "image", maker<ImageStepReader>() },
        { "layout", maker<LayoutStepReader>() },
        { "pause", maker<PauseStepReader>() },
        { "sound", maker<SoundStepReader>() },
        { "waitEvent", maker<WaitEventStepReader>() },
    };
    return readers;
}

} // namespace

StoryReader::StoryReader(
    const std::string& elementName, engine::XmlHandlerStack& stack, const std::string& file)
    : XmlElementHandler(elementName, nullptr)
    , m_stack(stack)
    , m_file(file)
{
}

StoryReader::~StoryReader() = default;

// A "sequence" tag pushes no reader, so steps inside it and steps after it both arrive here and
// join the same sequence. The foreign-root test comes first, so a file whose root is itself
// "sequence" is ignored as well.
void StoryReader::startElement(const std::string& name, const engine::AttributeSet& attributes)
{
    // Another kind of file (a level manifest names "story" entries) is not read as a script at all.
    if (!m_rootSeen && name != elementName()) {
        m_rootSeen = true;
        engine::getApp()->log(
            "StoryReader: %s: the root element <%s> is no story; nothing read\n", m_file.c_str(), name.c_str());
        m_stack.push(new IgnoredElementReader(name, m_stack));
        return;
    }
    if (name == "sequence") {
        beginSequence(attributes);
        return;
    }
    if (name == elementName()) {
        // A nested root element would end the script at its end tag.
        if (m_rootSeen)
            m_stack.push(new IgnoredElementReader(name, m_stack));
        // Set only after the test above: set earlier, it would send the script's own root, and
        // everything in it, to an ignoring reader.
        m_rootSeen = true;
        return;
    }
    // An unknown element gets no reader of its own, so a known step nested in it still arrives
    // here and is read.
    auto it = stepReaders().find(name);
    if (it == stepReaders().end())
        return;
    if (!m_sequence) {
        engine::getApp()->log(
            "StoryReader: %s: skipping \"%s\" before any sequence\n", m_file.c_str(), name.c_str());
        return;
    }
    // The step reader takes the element's children and is popped at its end tag, skipped or not.
    m_stack.push(it->second(name, m_stack, attributes, *m_sequence, m_file));
}

void StoryReader::beginSequence(const engine::AttributeSet& attributes)
{
    ++m_sequences;
    m_sequence = new Sequence(attributes.getString("name", Sequence::kDefaultName));
    const std::string theme = attributes.getString("theme", "");
    if (theme.empty())
        return;
    // A theme that failed before is in the map as none, so it is found here too: three sequences
    // naming one broken theme make one load attempt and one log line.
    if (auto known = m_themes.find(theme); known != m_themes.end()) {
        m_sequence->useTheme(known->second.get());
        return;
    }
    try {
        m_sequence->setTheme(theme);
    } catch (const std::exception& error) {
        engine::getApp()->log("StoryReader: %s: sequence theme %s did not load (%s); playing without it\n",
            m_file.c_str(), theme.c_str(), engine::readFailureText(error).c_str());
    }
    m_themes[theme] = m_sequence->getTheme();
}

engine::Ref<Sequence> StoryReader::readScript(const std::string& path)
{
    engine::XmlHandlerStack stack;
    // This Ref keeps the reader alive after the stack has let go of it, so that the sequence can
    // still be taken.
    const engine::Ref<StoryReader> reader = new StoryReader("story", stack, path);
    stack.push(reader.get());
    engine::getApp()->parseXmlFile(path, &stack);
    return reader->takeSequence();
}

engine::Ref<Sequence> StoryReader::takeSequence()
{
    if (m_sequences > 1)
        engine::getApp()->log("StoryReader: %s: %d sequences; only the last one plays\n", m_file.c_str(), m_sequences);
    m_sequences = 0;
    engine::Ref<Sequence> out = m_sequence;
    m_sequence = nullptr;
    return out;
}

IgnoredElementReader::IgnoredElementReader(const std::string& elementName, engine::XmlHandlerStack& stack)
    : XmlElementHandler(elementName, nullptr)
    , m_stack(stack)
{
}

void IgnoredElementReader::startElement(const std::string& name, const engine::AttributeSet&)
{
    m_stack.push(new IgnoredElementReader(name, m_stack));
}

// The plain reference to the sequence holds because a nested "sequence" tag is absorbed by this
// reader: StoryReader cannot replace its sequence while a step reader is on top.
StoryStepReader::StoryStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
    Sequence& sequence, const std::string& file)
    : IgnoredElementReader(elementName, stack)
    , m_sequence(sequence)
    , m_file(file)
{
}

void StoryStepReader::append(StoryStep* step)
{
    m_sequence.addStep(step);
}

// Only logs. The constructor that calls it has to return by itself, and its reader still goes on
// the stack to absorb the element.
void StoryStepReader::skip(const std::string& reason)
{
    engine::getApp()->log(
        "StoryReader: %s: skipping \"%s\": %s\n", m_file.c_str(), elementName().c_str(), reason.c_str());
}

DialogStepReader::DialogStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
    const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file)
    : StoryStepReader(elementName, stack, sequence, file)
{
    append(new DialogStep(attributes.getString("text", DialogStep::kDefaultText),
        attributes.getString("speaker", DialogStep::kDefaultSpeaker)));
}

EventStepReader::EventStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
    const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file)
    : StoryStepReader(elementName, stack, sequence, file)
{
    append(new EventStep(attributes.getString("action", ""), attributes.getString("param", "")));
}

ImageStepReader::ImageStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
    const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file)
    : StoryStepReader(elementName, stack, sequence, file)
{
    const std::string image = attributes.getString("img", "");
    // Without a sequence theme the step puts an empty picture; with one, a name it lacks is a script fault.
    if (Theme* theme = sequence.getTheme(); theme && !theme->getImage(image)) {
        skip("the sequence theme has no image \"" + image + "\"");
        return;
    }
    append(new ImageStep(attributes.getString("dest", ""), image));
}

LayoutStepReader::LayoutStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
    const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file)
    : StoryStepReader(elementName, stack, sequence, file)
{
    const std::string layoutFile = attributes.getString("file", "");
    // The layout is loaded while the script is read, not when the step plays, so a file that does
    // not load costs one step and not the scene.
    const engine::Ref<engine::ScreenLayout> layout = new engine::ScreenLayout;
    if (layoutFile.empty() || !layout->loadLayout(layoutFile)) {
        skip("the layout \"" + layoutFile + "\" did not load");
        return;
    }
    append(new LayoutStep(attributes.getString("dest", ""), layout.get()));
}

PauseStepReader::PauseStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
    const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file)
    : StoryStepReader(elementName, stack, sequence, file)
{
    append(new PauseStep(attributes.getTime("time", PauseStep::kDefaultDuration)));
}

SoundStepReader::SoundStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
    const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file)
    : StoryStepReader(elementName, stack, sequence, file)
{
    append(new SoundStep(attributes.getString("name", "")));
}

WaitEventStepReader::WaitEventStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
    const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file)
    : StoryStepReader(elementName, stack, sequence, file)
{
    // Missing names become empty strings and the step is added all the same.
    append(new WaitEventStep(attributes.getString("preAction", ""), attributes.getString("waitAction", "")));
}

} // namespace game
