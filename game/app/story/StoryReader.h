#pragma once
// Reads a story script: the "story" root with "sequence" elements, each followed by its steps in document
// order. Every step element has its own small reader that builds the step and appends it to the sequence
// being read; elements nested in a step and unknown elements are ignored. A step that cannot be built (a
// layout that does not load, an image the sequence theme lacks, a step before any sequence) is skipped with
// a log line naming the file and the element.

#include <cstdint>
#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/io/XmlHandler.h"

namespace engine {
class AttributeSet;
}

namespace game {

class Sequence;
class StoryStep;
class Theme;

class StoryReader : public engine::XmlElementHandler {
public:
    // file names the script in log lines.
    StoryReader(const std::string& elementName, engine::XmlHandlerStack& stack, const std::string& file);
    ~StoryReader() override;

    void startElement(const std::string& name, const engine::AttributeSet& attributes) override;

    // The sequence begun by the last "sequence" element, or none; the reader lets go of it. A script of
    // more than one sequence is logged once: only its last one plays.
    engine::Ref<Sequence> takeSequence();

    // Reads a script file with a handler stack and a reader for "story": its last sequence, or none. A file
    // that cannot be read or parsed throws the parser's exception.
    static engine::Ref<Sequence> readScript(const std::string& path);

private:
    void beginSequence(const engine::AttributeSet& attributes);

    engine::XmlHandlerStack& m_stack;
    std::string m_file;
    engine::Ref<Sequence> m_sequence;
    bool m_rootSeen = false;
    int32_t m_sequences = 0;
    // Every theme file the script names, loaded once however many sequences name it; none for one that
    // did not load.
    std::map<std::string, engine::Ref<Theme>> m_themes;
};

// Takes an element with everything inside it and does nothing with it. Each nested element gets a reader
// of its own, so that a nested element of the same name cannot end the outer one early.
class IgnoredElementReader : public engine::XmlElementHandler {
public:
    IgnoredElementReader(const std::string& elementName, engine::XmlHandlerStack& stack);

    void startElement(const std::string& name, const engine::AttributeSet& attributes) override;

private:
    engine::XmlHandlerStack& m_stack;
};

// The common part of the step readers: each one's constructor reads its element's attributes with their
// defaults, builds its step and appends it to the sequence, or logs why it skips it. Nested elements are
// ignored.
class StoryStepReader : public IgnoredElementReader {
public:
    StoryStepReader(const std::string& elementName, engine::XmlHandlerStack& stack, Sequence& sequence,
        const std::string& file);

protected:
    void append(StoryStep* step);
    void skip(const std::string& reason);

    Sequence& m_sequence;
    std::string m_file;
};

class DialogStepReader : public StoryStepReader {
public:
    DialogStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
        const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file);
};

class EventStepReader : public StoryStepReader {
public:
    EventStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
        const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file);
};

class ImageStepReader : public StoryStepReader {
public:
    ImageStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
        const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file);
};

class LayoutStepReader : public StoryStepReader {
public:
    LayoutStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
        const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file);
};

class PauseStepReader : public StoryStepReader {
public:
    PauseStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
        const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file);
};

class SoundStepReader : public StoryStepReader {
public:
    SoundStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
        const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file);
};

class WaitEventStepReader : public StoryStepReader {
public:
    WaitEventStepReader(const std::string& elementName, engine::XmlHandlerStack& stack,
        const engine::AttributeSet& attributes, Sequence& sequence, const std::string& file);
};

} // namespace game
