#pragma once
// Reads a screen-layout file into a ScreenLayout: pictures, texts, buttons, check boxes, edit boxes, lists,
// tables, particle effects and the groups that hold them, with the screen's key bindings. One loader serves
// one file; an included file gets a loader of its own on the same layout.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/io/XmlContentHandler.h"

namespace engine {

class AttributeSet;
class Container;
class RadioGroup;
class ScreenLayout;
class Table;

class ScreenLayoutLoader : public Object, public XmlDefaultHandler {
public:
    // How deep includes may nest below the file that ScreenLayout::loadLayout reads.
    static constexpr int32_t kMaxIncludeDepth = 8;
    // How many included files one top-level file may pull in altogether: files that include several
    // others at every level must not multiply into an endless load.
    static constexpr int32_t kMaxIncludedFiles = 64;
    // How deep groups, selectors and radio groups may nest in one file; a deeper one is skipped with
    // everything inside it, so neither loading nor releasing the screen recurses without bound.
    static constexpr int32_t kMaxNestingDepth = 64;

    // Makes ScreenLayout::loadLayout read its files with this loader again (it does from the start).
    static void install();
    static std::unique_ptr<XmlContentHandler> makeReader(ScreenLayout& target);

    ScreenLayoutLoader() = default;
    ~ScreenLayoutLoader() override;

    void setTarget(ScreenLayout* target) { m_target = target; }

    void startDocument() override;
    void endDocument() override;
    void startElement(const std::string& name, const AttributeSet& attributes) override;
    void endElement(const std::string& name) override;

    bool readScreen(const AttributeSet& attributes);
    bool readImage(const AttributeSet& attributes);
    bool readImageButton(const AttributeSet& attributes);
    bool readCheckBox(const AttributeSet& attributes);
    bool readTextButton(const AttributeSet& attributes);
    bool readText(const AttributeSet& attributes);
    bool readParticleSystem(const AttributeSet& attributes);
    bool readTextSub(const AttributeSet& attributes);
    bool readEditBox(const AttributeSet& attributes);
    bool readListBox(const AttributeSet& attributes);
    bool readTable(const AttributeSet& attributes);
    bool readColumn(const AttributeSet& attributes);
    bool readGroup(const AttributeSet& attributes);
    bool readSelector(const AttributeSet& attributes);
    bool readRadioGroup(const AttributeSet& attributes);
    bool readInclude(const AttributeSet& attributes);
    bool readKeyAction(const AttributeSet& attributes);
    void closeRadioGroup();
    void pushContainer(Container* container);

    // The key code an "ascii" key text binds: its first character upper-cased, or 0 when that is not a
    // 7-bit character.
    static int32_t asciiKeyCode(const std::string& key);

private:
    Container* currentContainer() const;
    void closeTable();
    // True while inside a container that was nested too deep; counts its nesting elements.
    bool skipNesting(const std::string& name, bool start);
    // Builds one element; false when it was dropped, with the reason given to drop (or already logged).
    bool readElement(const std::string& name, const AttributeSet& attributes);
    bool drop(const std::string& reason);

    ScreenLayout* m_target = nullptr;
    std::vector<Container*> m_stack;
    Ref<RadioGroup> m_radioGroup;
    std::string m_pendingSelection;
    Ref<Table> m_table;
    // The files being read, outermost first, when this loader reads an included file; what refuses an
    // include of a file that is already open.
    std::vector<std::string> m_includeChain;
    // Included files read so far under the top-level file; the top-level loader holds the count.
    int32_t m_includedFiles = 0;
    int32_t* m_includeCount = &m_includedFiles;
    // Open nesting elements inside the one skipped for its depth.
    int32_t m_skippedDepth = 0;
    // Elements open in this file: the first one is the document's wrapper.
    int32_t m_openElements = 0;
    // Why the element being read was dropped.
    std::string m_dropReason;
};

} // namespace engine
