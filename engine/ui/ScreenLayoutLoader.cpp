/*
 * Builds a screen's components while an XML parser reports the elements of its layout file. The
 * start of the document puts the target screen at the bottom of a container stack; an element then
 * goes through a depth check and a dispatch by tag name to a reader, which creates a component and
 * adds it to the container on top. Groups, selectors and radio groups stay on the stack until
 * their end tags, while tables and radio groups are also remembered so that columns and check
 * boxes can find them. Includes run a second loader on the same screen, sharing the file count and
 * extending the chain of open files.
 */
#include "engine/ui/ScreenLayoutLoader.h"

#include <exception>
#include <memory>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/graphics/Bitmap.h"
#include "engine/graphics/Font.h"
#include "engine/io/AttributeSet.h"
#include "engine/ui/Checkbox.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/FadeContainer.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageButton.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/ParticleSystem.h"
#include "engine/ui/RadioGroup.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/Selector.h"
#include "engine/ui/Table.h"
#include "engine/ui/TextButton.h"
#include "engine/ui/TextItem.h"

namespace engine {

namespace {

const Color kWhite { 1.0f, 1.0f, 1.0f, 1.0f };
// The default for a text button's add colours, where zero in red, green and blue adds nothing to
// the font's own colour.
const Color kBlackOpaque { 0.0f, 0.0f, 0.0f, 1.0f };
const Vec2 kOne { 1.0f, 1.0f };
const Vec2 kZero { 0.0f, 0.0f };

// Matching is exact and case-sensitive: "center" gives 1, "right" gives 2, and other text,
// including a missing attribute, gives 0. Table columns use the same mapping as texts.
int32_t xAlignment(const std::string& text)
{
    if (text == "center")
        return 1;
    return text == "right" ? 2 : 0;
}

// The vertical counterpart has its own word for the middle: "middle" gives 1 and "bottom" gives 2,
// while "center" is not known here and gives 0.
int32_t yAlignment(const std::string& text)
{
    if (text == "middle")
        return 1;
    return text == "bottom" ? 2 : 0;
}

// Archive lookups ignore case and take either slash, so an include chain compares paths the same way.
std::string pathKey(const std::string& path)
{
    // Works on a copy used for comparison alone; the include chain and the parser keep the
    // spelling from the layout. "UI\Menu.xml" and "ui/menu.xml" both become "ui/menu.xml". Only
    // the letters A to Z are folded, so other bytes must match exactly.
    std::string key = path;
    for (char& c : key) {
        if (c == '\\')
            c = '/';
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return key;
}

struct CommonNumbers {
    float x, y, opacity, scaleX, scaleY;
};

// The defaults are neutral: an element that gives none of these attributes sits at the origin of
// its container, fully opaque and unscaled.
CommonNumbers readCommonNumbers(const AttributeSet& attributes)
{
    return { attributes.getFloat("x", 0.0f), attributes.getFloat("y", 0.0f),
        attributes.getFloat("opacity", 1.0f), attributes.getFloat("scaleX", 1.0f),
        attributes.getFloat("scaleY", 1.0f) };
}

void applyCommonNumbers(Component& component, const CommonNumbers& numbers)
{
    component.setPositionXY(numbers.x, numbers.y);
    component.setAlpha(numbers.opacity);
    component.setScaleXY(numbers.scaleX, numbers.scaleY);
}

// An empty name means the layout left the picture out, so null is returned without asking the
// application for a file. The buttons pass that null on to setImages for their optional states.
Bitmap* requestOptionalImage(App& app, const std::string& file)
{
    return file.empty() ? nullptr : app.getImage(file);
}

} // namespace

// Registers makeReader with the screen class, so a screen can obtain a reader without knowing this
// class. It has to run before the first layout is loaded through that factory.
void ScreenLayoutLoader::install()
{
    ScreenLayout::setLayoutReaderFactory(&ScreenLayoutLoader::makeReader);
}

// The loader keeps only a pointer to the screen, so the screen must outlive the reader that is
// returned.
std::unique_ptr<XmlContentHandler> ScreenLayoutLoader::makeReader(ScreenLayout& target)
{
    auto loader = std::make_unique<ScreenLayoutLoader>();
    loader->setTarget(&target);
    return loader;
}

ScreenLayoutLoader::~ScreenLayoutLoader() = default;

// Null only while the stack is empty. The element readers use the result unchecked because
// startElement turns elements away in that state.
Container* ScreenLayoutLoader::currentContainer() const
{
    return m_stack.empty() ? nullptr : m_stack.back();
}

void ScreenLayoutLoader::pushContainer(Container* container)
{
    if (container)
        m_stack.push_back(container);
}

// Without a target the stack stays empty, and startElement then ignores the elements that follow.
void ScreenLayoutLoader::startDocument()
{
    if (!m_target)
        return;
    // A loader made for an include arrives with its chain already filled and must keep it, or the
    // check for circular includes would forget the files above. Only the outermost loader starts
    // the chain, with the screen's name.
    if (m_includeChain.empty())
        m_includeChain.push_back(m_target->getName());
    pushContainer(m_target);
}

// Takes off the screen that startDocument pushed; the end tags of elements leave it in place.
void ScreenLayoutLoader::endDocument()
{
    if (!m_stack.empty())
        m_stack.pop_back();
}

// Decides whether a tag belongs to a container that lies too deep, and keeps count of the
// containers inside the skipped part. startElement and endElement must both call it, since a start
// tag that was counted needs its end tag counted as well. Returns true when the caller has to
// ignore the tag.
bool ScreenLayoutLoader::skipNesting(const std::string& name, bool start)
{
    const bool nests = name == "group" || name == "selector" || name == "radioGroup";
    // The stack also holds the screen, so the limit counts the containers below it. With a limit
    // of 3, the screen and three nested groups make a size of 4, and a fourth group inside them is
    // skipped.
    if (m_skippedDepth == 0 && start && nests && static_cast<int32_t>(m_stack.size()) > kMaxNestingDepth) {
        if (App* app = getApp())
            app->log("ScreenLayoutLoader: %s nested deeper than %d in %s; skipped with its content\n",
                name.c_str(), kMaxNestingDepth, m_includeChain.empty() ? "" : m_includeChain.back().c_str());
        m_skippedDepth = 1;
        return true;
    }
    if (m_skippedDepth == 0)
        return false;
    // Only tags that nest move the count. A skipped group that holds an image and another group
    // goes 1, 1, 2, then back to 1 and 0 at the two group end tags, and reading resumes after the
    // outer one.
    if (nests)
        m_skippedDepth += start ? 1 : -1;
    return true;
}

// Counts the element, then hands it to its reader, and logs one line if the reader gave a reason
// for dropping it. The reason is cleared first so that one left by an earlier element is not
// reported again.
void ScreenLayoutLoader::startElement(const std::string& name, const AttributeSet& attributes)
{
    // Counted before the early return, because endElement counts down for ignored elements too.
    ++m_openElements;
    if (!m_target || m_stack.empty() || skipNesting(name, true))
        return;
    m_dropReason.clear();
    if (!readElement(name, attributes) && !m_dropReason.empty())
        if (App* app = getApp())
            app->log("ScreenLayoutLoader: %s \"%s\" in %s dropped: %s\n", name.c_str(),
                attributes.getString("name", "").c_str(), m_includeChain.empty() ? "" : m_includeChain.back().c_str(),
                m_dropReason.c_str());
}

// Lets a reader record why it gives up and return false in one statement; startElement adds the
// tag, the name and the file to the message. A reader that returns false without calling this has
// either logged its own message or stays silent.
bool ScreenLayoutLoader::drop(const std::string& reason)
{
    m_dropReason = reason;
    return false;
}

// Dispatches by tag name and returns what the reader returns. It relies on startElement having
// checked that there is a target and a container, so the readers do not test for them again.
bool ScreenLayoutLoader::readElement(const std::string& name, const AttributeSet& attributes)
{
    if (name == "screen")
        return readScreen(attributes);
    if (name == "image")
        return readImage(attributes);
    if (name == "text")
        return readText(attributes);
    if (name == "imageButton")
        return readImageButton(attributes);
    if (name == "checkBox")
        return readCheckBox(attributes);
    if (name == "textButton")
        return readTextButton(attributes);
    if (name == "group")
        return readGroup(attributes);
    if (name == "selector")
        return readSelector(attributes);
    if (name == "particleSystem")
        return readParticleSystem(attributes);
    if (name == "textSub")
        return readTextSub(attributes);
    if (name == "editBox")
        return readEditBox(attributes);
    if (name == "include")
        return readInclude(attributes);
    if (name == "radioGroup")
        return readRadioGroup(attributes);
    if (name == "listBox")
        return readListBox(attributes);
    if (name == "table")
        return readTable(attributes);
    // Columns are accepted only between a table's start and end tags, while m_table is set.
    // Elsewhere the name falls through to the later test, which gives a more exact reason than an
    // unknown element would get.
    if (name == "column" && m_table)
        return readColumn(attributes);
    if (name == "keyAction")
        return readKeyAction(attributes);
    if (name == "column")
        return drop("a column outside a table");
    // The document element wraps the file's elements, whatever its name.
    return m_openElements == 1 ? false : drop("no such element in a layout");
}

// Undoes what the start tag did to the stack or to the open table or radio group. The skip test
// comes before the pops: a skipped group was never pushed, so its end tag must not take an outer
// container off the stack.
void ScreenLayoutLoader::endElement(const std::string& name)
{
    if (m_openElements > 0)
        --m_openElements;
    if (skipNesting(name, false))
        return;
    if (name == "group" || name == "selector") {
        // The bottom entry is the screen, so a group or selector end tag needs at least two
        // entries. Popping the last one would leave later elements without a container.
        if (m_stack.size() < 2)
            throw Exception("Mis-matched end group");
        m_stack.pop_back();
    } else if (name == "radioGroup") {
        closeRadioGroup();
    } else if (name == "table") {
        closeTable();
    }
}

// Both actions are written each time, so a missing attribute clears an earlier setting. An
// included file shares the target, and a screen element in it replaces the values set before the
// include.
bool ScreenLayoutLoader::readScreen(const AttributeSet& attributes)
{
    m_target->setDefaultAction(attributes.getString("defaultAction", ""));
    m_target->setCancelAction(attributes.getString("cancelAction", ""));
    return true;
}

// Needs a picture that loads; otherwise nothing is created or registered.
bool ScreenLayoutLoader::readImage(const AttributeSet& attributes)
{
    App* app = getApp();
    const std::string file = attributes.getString("file", "");
    const std::string name = attributes.getString("name", "_Image_");
    if (file.empty() || !app)
        return drop("it names no picture file");
    Bitmap* picture = app->getImage(file);
    const CommonNumbers numbers = readCommonNumbers(attributes);
    const std::string alphaType = attributes.getString("alphaType", "");
    const float alphaThresh = attributes.getFloat("alphaThresh", 5.0f);
    const std::string pivot = attributes.getString("pivot", "");
    if (!picture)
        return drop("its picture " + file + " cannot be loaded");
    // The alpha mode and the pivot are set on the bitmap, not on the Image component, so they
    // apply wherever that same bitmap object is drawn. Text other than the three known modes
    // leaves the bitmap's mode as it was. A threshold of 300 is held to 255, and -4 becomes 0.
    if (alphaType == "alphaTest") {
        // The threshold is a byte; a value outside it must not wrap through the conversion.
        const float clamped = alphaThresh < 0.0f ? 0.0f : (alphaThresh > 255.0f ? 255.0f : alphaThresh);
        picture->setAlphaType(1, static_cast<uint8_t>(clamped));
    } else if (alphaType == "alphaBlend") {
        picture->setAlphaType(2, 0);
    } else if (alphaType == "none") {
        picture->setAlphaType(0, 0);
    }
    if (pivot == "center")
        picture->setPivotMode(1);
    else if (pivot == "upperleft")
        picture->setPivotMode(0);
    Ref<Image> image = new Image(picture);
    applyCommonNumbers(*image, numbers);
    image->setName(name);
    image->setSmoothType(attributes.getString("smoothType", "") == "smoothAll" ? 1 : 0);
    // The screen's map has one entry per name, so images left with the default name cannot be told
    // apart by a lookup. An image that code must find needs a name of its own.
    m_target->registerComponent(image.get(), name);
    currentContainer()->addChild(image.get());
    return true;
}

// Only upImg is required; the over and active pictures may be null. The button is bound,
// registered and added after its pictures have been accepted, so a failed one leaves no trace in
// the screen.
bool ScreenLayoutLoader::readImageButton(const AttributeSet& attributes)
{
    App* app = getApp();
    if (!app)
        return false;
    const CommonNumbers numbers = readCommonNumbers(attributes);
    const std::string upImg = attributes.getString("upImg", "");
    const std::string overImg = attributes.getString("overImg", "");
    const std::string activeImg = attributes.getString("activeImg", "");
    const std::string name = attributes.getString("name", "_ImgButton_");
    const std::string action = attributes.getString("action", "defaultAction");
    const std::string overSound = attributes.getString("overSound", "");
    const std::string activeSound = attributes.getString("activeSound", "");
    Ref<Bitmap> up = app->getImage(upImg);
    const Vec2 upScale = attributes.getVec2("upScale", kOne);
    const Vec2 overScale = attributes.getVec2("overScale", kOne);
    const float scaleTime = attributes.getFloat("scaleTime", 0.5f);
    const std::string pivot = attributes.getString("pivot", "upperLeft");
    Ref<Bitmap> over = requestOptionalImage(*app, overImg);
    Ref<Bitmap> pressed = requestOptionalImage(*app, activeImg);
    if (!up)
        return drop("its upImg " + upImg + " cannot be loaded");
    Ref<ImageButton> button = new ImageButton;
    if (pivot == "center")
        button->setCenterPivot(true);
    // On failure the Ref lets go of the new button, to which neither the screen nor a container
    // has been given a pointer yet.
    if (!button->setImages(up.get(), over.get(), pressed.get()))
        return drop("its pictures do not make a button");
    applyCommonNumbers(*button, numbers);
    button->setOverScale(overScale);
    button->setUpScale(upScale);
    // The layout's scale is handed over a second time as the base scale, besides the over and up
    // scales, which are attributes of their own with a default of 1 by 1.
    button->setBaseScale(numbers.scaleX, numbers.scaleY);
    button->setSounds(overSound, activeSound);
    button->setScaleTime(scaleTime);
    button->setName(name);
    m_target->bindButton(button.get(), name, action);
    m_target->registerComponent(button.get(), name);
    currentContainer()->addChild(button.get());
    return true;
}

// Both the unchecked and the checked picture are required, while their over versions are optional.
// Whether the box reports clicks itself depends on an open radio group.
bool ScreenLayoutLoader::readCheckBox(const AttributeSet& attributes)
{
    App* app = getApp();
    if (!app)
        return false;
    const CommonNumbers numbers = readCommonNumbers(attributes);
    const std::string uncheckedImg = attributes.getString("uncheckedImg", "");
    const std::string uncheckedOverImg = attributes.getString("uncheckedOverImg", "");
    const std::string checkedImg = attributes.getString("checkedImg", "");
    const std::string checkedOverImg = attributes.getString("checkedOverImg", "");
    const std::string overSound = attributes.getString("overSound", "");
    const std::string activeSound = attributes.getString("activeSound", "");
    const std::string name = attributes.getString("name", "_ImgButton_");
    const std::string action = attributes.getString("action", "defaultAction");
    const std::string pivot = attributes.getString("pivot", "upperLeft");
    Ref<Bitmap> unchecked = app->getImage(uncheckedImg);
    Ref<Bitmap> checked = app->getImage(checkedImg);
    const bool startOn = attributes.getBool("startOn", false);
    Ref<Bitmap> uncheckedOver = requestOptionalImage(*app, uncheckedOverImg);
    Ref<Bitmap> checkedOver = requestOptionalImage(*app, checkedOverImg);
    if (!unchecked || !checked)
        return drop("its uncheckedImg or checkedImg cannot be loaded");
    Ref<Checkbox> box = new Checkbox;
    if (pivot == "center")
        box->setCenterPivot(true);
    if (!box->setImages(unchecked.get(), uncheckedOver.get(), checked.get(), checkedOver.get()))
        return drop("its pictures do not make a check box");
    applyCommonNumbers(*box, numbers);
    box->setSounds(overSound, activeSound);
    box->setName(name);
    // Inside a radio group the box becomes an option and its action attribute goes unused; the
    // screen hears of the choice through bindSelection when the group closes. This holds for a box
    // in a plain group nested in the radio group too, since m_radioGroup stays set until the radio
    // group's end tag.
    if (m_radioGroup)
        m_radioGroup->addOption(box.get());
    else
        m_target->bindButton(box.get(), name, action);
    m_target->registerComponent(box.get(), name);
    currentContainer()->addChild(box.get());
    // The starting state is applied once the box is fully set up and bound or added as an option.
    // In a radio group, closeRadioGroup sets the initial selection later, after the boxes have
    // been read.
    box->setChecked(startOn);
    return true;
}

// A text button takes a position but no opacity or scale from the layout.
bool ScreenLayoutLoader::readTextButton(const AttributeSet& attributes)
{
    const std::string text = attributes.getString("string", "");
    const std::string name = attributes.getString("name", "_Text_");
    const float x = attributes.getFloat("x", 0.0f);
    const float y = attributes.getFloat("y", 0.0f);
    const int32_t xAlign = xAlignment(attributes.getString("xAlign", ""));
    const int32_t yAlign = yAlignment(attributes.getString("yAlign", ""));
    const std::string font = attributes.getString("font", "");
    const std::string overFont = attributes.getString("overFont", "");
    // The active font falls back on the over font, so only font and overFont have to be given.
    const std::string activeFont = attributes.getString("activeFont", overFont);
    const std::string action = attributes.getString("action", "defaultAction");
    const std::string overSound = attributes.getString("overSound", "");
    const std::string activeSound = attributes.getString("activeSound", "");
    const Color upColor = attributes.getColor("upAddColor", kBlackOpaque);
    const Color overColor = attributes.getColor("overAddColor", kBlackOpaque);
    const Color activeColor = attributes.getColor("activeAddColor", kBlackOpaque);
    if (font.empty() || overFont.empty())
        return drop(font.empty() ? "it names no font" : "it names no overFont");
    Ref<TextButton> button = new TextButton;
    if (!button->setFonts(font, overFont, activeFont))
        return drop("its fonts cannot be loaded");
    button->setText(text);
    button->setXAlign(xAlign);
    button->setYAlign(yAlign);
    button->setPositionXY(x, y);
    button->setSounds(overSound, activeSound);
    button->setName(name);
    button->setAddColors(upColor, overColor, activeColor);
    m_target->bindButton(button.get(), name, action);
    m_target->registerComponent(button.get(), name);
    currentContainer()->addChild(button.get());
    return true;
}

// Only the font is required. The font is passed on by name, so unlike a text button this reader
// does not learn here whether it can be loaded.
bool ScreenLayoutLoader::readText(const AttributeSet& attributes)
{
    const std::string text = attributes.getString("string", "");
    const std::string font = attributes.getString("font", "");
    const std::string name = attributes.getString("name", "_Text_");
    const float x = attributes.getFloat("x", 0.0f);
    const float y = attributes.getFloat("y", 0.0f);
    const float opacity = attributes.getFloat("opacity", 1.0f);
    const Color color = attributes.getColor("color", kWhite);
    const int32_t xAlign = xAlignment(attributes.getString("xAlign", ""));
    const int32_t yAlign = yAlignment(attributes.getString("yAlign", ""));
    const std::string style = attributes.getString("style", "");
    if (font.empty())
        return drop("it names no font");
    Ref<TextItem> item = new TextItem;
    item->setFontName(font);
    item->setText(text);
    // Multiplying by white changes nothing, so a white text keeps the item's own colour mode. A
    // colour of 1, 0.5, 0.5 switches to multiply and tints the font.
    if (color.r != 1.0f || color.g != 1.0f || color.b != 1.0f) {
        item->setColorMode(ColorMode::Multiply);
        item->setColor(color);
    }
    item->setXAlign(xAlign);
    item->setYAlign(yAlign);
    // Styles are found as parts of the text, so several can be combined with whatever separator:
    // "underline,shadow" and "underline shadow" both set two styles.
    if (style.find("underline") != std::string::npos)
        item->addStyle(TextItem::Underline);
    if (style.find("strikethrough") != std::string::npos)
        item->addStyle(TextItem::Strikethrough);
    if (style.find("shadow") != std::string::npos)
        item->addStyle(TextItem::Shadow);
    const Vec2 shadowOffset = attributes.getVec2("shadowOffset", kOne);
    const float shadowOpacity = attributes.getFloat("shadowOpacity", 1.0f);
    // The shadow's values are passed on even without the shadow style; with no attributes the
    // offset is 1 by 1 at full opacity.
    item->setShadow(shadowOpacity, shadowOffset.x, shadowOffset.y);
    item->setPositionXY(x, y);
    item->setAlpha(opacity);
    item->setName(name);
    m_target->registerComponent(item.get(), name);
    currentContainer()->addChild(item.get());
    return true;
}

bool ScreenLayoutLoader::readParticleSystem(const AttributeSet& attributes)
{
    const float x = attributes.getFloat("x", 0.0f);
    const float y = attributes.getFloat("y", 0.0f);
    const std::string file = attributes.getString("file", "");
    const std::string name = attributes.getString("name", "ParticleSystem");
    const int32_t warmup = attributes.getInt("warmup", 0);
    if (file.empty())
        return drop("it names no effect file");
    Ref<ParticleSystem> system = new ParticleSystem;
    currentContainer()->addChild(system.get());
    system->load(file);
    system->setPositionXY(x, y);
    system->start();
    system->setName(name);
    // The warm-up is applied to a system that has been loaded, placed and started. Zero, which is
    // the default, and negative values leave it out.
    if (warmup > 0)
        system->warmUp(static_cast<float>(warmup));
    return true;
}

// Replaces the text of a component that already exists instead of creating one. An include is read
// to its end before the next element, so a textSub placed after it can change a text from the
// included file.
bool ScreenLayoutLoader::readTextSub(const AttributeSet& attributes)
{
    const std::string name = attributes.getString("name", "");
    const std::string text = attributes.getString("string", "");
    Component* component = m_target->getComponent(name);
    if (!component)
        return drop("no component of that name comes before it");
    auto* item = dynamic_cast<TextItem*>(component);
    // The message names the class actually found, so it is logged here; returning false without a
    // drop reason keeps startElement from logging a second line.
    if (!item) {
        if (App* app = getApp())
            app->log("ScreenLayoutLoader: textSub names %s, which is a %s, not a text\n", name.c_str(),
                component->getTypeName().c_str());
        return false;
    }
    item->setText(text);
    return true;
}

// Joins the container before it is configured. This reader has no path that drops the element, so
// no half-built box can be left behind.
bool ScreenLayoutLoader::readEditBox(const AttributeSet& attributes)
{
    Ref<EditBox> box = new EditBox;
    currentContainer()->addChild(box.get());
    const std::string name = attributes.getString("name", "_EditBox_");
    const std::string font = attributes.getString("font", "");
    const std::string background = attributes.getString("bgImg", "");
    const std::string cursor = attributes.getString("cursorImg", "");
    box->setParts(background, cursor, font);
    box->setPositionXY(attributes.getFloat("x", 0.0f), attributes.getFloat("y", 0.0f));
    box->setAlpha(attributes.getFloat("opacity", 1.0f));
    box->setCursorOffset(attributes.getVec2("cursorOffset", kZero));
    box->setBlinkTime(attributes.getFloat("cursorBlinkTime", 1.0f));
    box->setTextOffset(attributes.getVec2("textOffset", kZero));
    // The length limit is 12 when the layout does not give one.
    box->setMaxLength(attributes.getInt("strLen", 12));
    m_target->registerComponent(box.get(), name);
    return true;
}

// Colours that the layout leaves out come from the list itself or from related attributes, so a
// layout can set a few and still get a matching set.
bool ScreenLayoutLoader::readListBox(const AttributeSet& attributes)
{
    App* app = getApp();
    if (!app)
        return false;
    Ref<ListBox> list = new ListBox;
    const std::string name = attributes.getString("name", "_ListBox_");
    const CommonNumbers numbers = readCommonNumbers(attributes);
    const float width = attributes.getFloat("width", 0.0f);
    const float height = attributes.getFloat("height", 0.0f);
    const int32_t indent = attributes.getInt("indent", 0);
    const Color background = attributes.getColor("backgroundColor", list->getBackgroundColor());
    const Color textColor = attributes.getColor("textColor", list->getTextColor());
    const Color highlight = attributes.getColor("highlightColor", list->getHighlightColor());
    const Color selection = attributes.getColor("selectionColor", list->getSelectionColor());
    // The selection colours fall back in steps: selectionBackgroundColor, then selectionColor,
    // then the list's own. selectionColor serves only as that fallback. Likewise the selected text
    // and highlight use the ordinary ones already resolved above, so a layout with just a red
    // textColor gets red selected text as well.
    const Color selectionBackground = attributes.getColor("selectionBackgroundColor", selection);
    const Color selectionText = attributes.getColor("selectionTextColor", textColor);
    const Color selectionHighlight = attributes.getColor("selectionHighlightColor", highlight);
    const std::string fontName = attributes.getString("font", "");
    Ref<Font> font = app->getFont(fontName);
    list->setPositionXY(numbers.x, numbers.y);
    list->setScaleXY(numbers.scaleX, numbers.scaleY);
    list->setAlpha(numbers.opacity);
    list->setName(name);
    list->setSize(width, height);
    list->setFont(font.get());
    list->setBackgroundColor(background);
    list->setTextColor(textColor);
    list->setHighlightColor(highlight);
    list->setSelectionColor(selectionBackground);
    list->setSelectionTextColor(selectionText);
    list->setSelectionHighlightColor(selectionHighlight);
    list->setIndent(indent);
    // Comes after the size, font and indent have been set, so the bounds are worked out from the
    // final values.
    list->recalcBounds();
    currentContainer()->addChild(list.get());
    m_target->registerComponent(list.get(), name);
    return true;
}

// Leaves the table open in m_table for the column elements that follow; closeTable finishes it at
// the end tag.
bool ScreenLayoutLoader::readTable(const AttributeSet& attributes)
{
    App* app = getApp();
    if (!app)
        return false;
    Ref<Table> table = new Table;
    m_table = table;
    const std::string name = attributes.getString("name", "_Table_");
    const float x = attributes.getFloat("x", 0.0f);
    const float y = attributes.getFloat("y", 0.0f);
    const int32_t rows = attributes.getInt("rows", 10);
    const Color background = attributes.getColor("backgroundColor", table->getBackgroundColor());
    const Color textColor = attributes.getColor("textColor", table->getTextColor());
    // Without selection attributes a selected row takes the same background and text colours as
    // the other rows, as resolved just above.
    const Color selectionBackground = attributes.getColor("selectionBackgroundColor", background);
    const Color selectionText = attributes.getColor("selectionTextColor", textColor);
    const std::string fontName = attributes.getString("font", "");
    table->setName(name);
    table->setPositionXY(x, y);
    Ref<Font> font = app->getFont(fontName);
    table->setFont(font.get());
    table->setVisibleRowCount(rows);
    table->setBackgroundColor(background);
    table->setTextColor(textColor);
    table->setSelectionBackgroundColor(selectionBackground);
    table->setSelectionTextColor(selectionText);
    currentContainer()->addChild(table.get());
    m_target->registerComponent(table.get(), name);
    return true;
}

bool ScreenLayoutLoader::readColumn(const AttributeSet& attributes)
{
    if (!m_table)
        return false;
    // The index that addColumn returns addresses the new column in the calls below, so columns
    // keep the order of their elements in the file.
    const int32_t index = m_table->addColumn();
    m_table->setColumnName(index, attributes.getString("name", ""));
    m_table->setColumnWidth(index, attributes.getInt("width", 0));
    m_table->setColumnAlignment(index, xAlignment(attributes.getString("xAlign", "")));
    return true;
}

// The bounds wait until here because the columns and their widths are known only at the end tag.
// Clearing m_table makes a later column count as outside a table.
void ScreenLayoutLoader::closeTable()
{
    if (m_table)
        m_table->recalcBounds();
    m_table = nullptr;
}

// The group is added to the current container before it is pushed. In the other order the current
// container would be the group itself, and it would be added as its own child.
bool ScreenLayoutLoader::readGroup(const AttributeSet& attributes)
{
    const std::string name = attributes.getString("name", "_Group_");
    const CommonNumbers numbers = readCommonNumbers(attributes);
    const float width = attributes.getFloat("width", 0.0f);
    const float height = attributes.getFloat("height", 0.0f);
    Ref<FadeContainer> group = new FadeContainer;
    applyCommonNumbers(*group, numbers);
    group->setName(name);
    group->setBaseBounds(0.0f, 0.0f, width, height);
    group->recalcBounds();
    currentContainer()->addChild(group.get());
    m_target->registerComponent(group.get(), name);
    // From here until the matching end tag, new components become children of this group.
    pushContainer(group.get());
    return true;
}

// Nests in the same way as a group, and endElement closes both through the same branch.
bool ScreenLayoutLoader::readSelector(const AttributeSet& attributes)
{
    const std::string name = attributes.getString("name", "_Selector_");
    const CommonNumbers numbers = readCommonNumbers(attributes);
    const float width = attributes.getFloat("width", 0.0f);
    const float height = attributes.getFloat("height", 0.0f);
    Ref<Selector> selector = new Selector;
    applyCommonNumbers(*selector, numbers);
    selector->setName(name);
    selector->setBaseBounds(0.0f, 0.0f, width, height);
    currentContainer()->addChild(selector.get());
    m_target->registerComponent(selector.get(), name);
    pushContainer(selector.get());
    return true;
}

bool ScreenLayoutLoader::readRadioGroup(const AttributeSet& attributes)
{
    if (m_radioGroup)
        return drop("a radio group inside another");
    Ref<RadioGroup> group = new RadioGroup;
    m_radioGroup = group;
    currentContainer()->addChild(group.get());
    const std::string name = attributes.getString("name", "");
    const CommonNumbers numbers = readCommonNumbers(attributes);
    const float width = attributes.getFloat("width", 0.0f);
    const float height = attributes.getFloat("height", 0.0f);
    applyCommonNumbers(*group, numbers);
    group->setName(name);
    group->setBaseBounds(0.0f, 0.0f, width, height);
    m_target->registerComponent(group.get(), name);
    // The options do not exist yet at the start tag, so the initial choice is kept until
    // closeRadioGroup, when the boxes have been read.
    m_pendingSelection = attributes.getString("initialSelect", "");
    pushContainer(group.get());
    return true;
}

// Ends the group in a fixed order: leave the container, bind the group to the screen, then apply
// the initial selection. The selection is therefore set on a group that has its options and is
// already bound.
void ScreenLayoutLoader::closeRadioGroup()
{
    if (m_radioGroup) {
        // The root stays whatever end tags the file holds: later elements always have a container.
        if (m_stack.size() > 1)
            m_stack.pop_back();
        m_target->bindSelection(m_radioGroup.get());
        m_radioGroup->setSelection(m_pendingSelection);
    }
    // With the group cleared, check boxes that follow are bound to the screen one by one again.
    m_radioGroup = nullptr;
    m_pendingSelection.clear();
}

// Reads another layout file into the same screen with a loader of its own. That loader starts its
// stack at the screen, so the included components are added there and not to the group around the
// include. Three checks come first: no file may include itself directly or through others, the
// chain may not grow too long, and the total number of files is limited.
bool ScreenLayoutLoader::readInclude(const AttributeSet& attributes)
{
    const std::string file = attributes.getString("file", "");
    App* app = getApp();
    if (file.empty() || !app)
        return drop("it names no file");
    const std::string key = pathKey(file);
    for (const std::string& open : m_includeChain) {
        if (pathKey(open) == key) {
            app->log("ScreenLayoutLoader: %s includes itself; include ignored\n", file.c_str());
            return false;
        }
    }
    // The chain begins with the screen's own entry, so its size is one more than the number of
    // includes open. With a limit of 2, a file may include a second one, which may include a
    // third, but includes in that third file are ignored.
    if (static_cast<int32_t>(m_includeChain.size()) > kMaxIncludeDepth) {
        app->log("ScreenLayoutLoader: includes nested deeper than %d at %s; include ignored\n",
            kMaxIncludeDepth, file.c_str());
        return false;
    }
    // The chain holds only the files now open, so two sibling includes may name the same file, and
    // repeated includes at several levels multiply. If a layout includes two files and each of
    // them includes two more, the count reaches 6. This total bounds such growth where the depth
    // limit does not.
    if (*m_includeCount >= kMaxIncludedFiles) {
        app->log(
            "ScreenLayoutLoader: more than %d included files; %s ignored\n", kMaxIncludedFiles, file.c_str());
        return false;
    }
    // Counted before parsing, so a file that fails to read uses up its place as well.
    ++*m_includeCount;
    Ref<ScreenLayoutLoader> loader = new ScreenLayoutLoader;
    loader->setTarget(m_target);
    // The counter is shared and not copied, so files included further down count towards the same
    // total. The chain is a copy, and the file added to it below does not stay behind in this
    // loader.
    loader->m_includeCount = m_includeCount;
    loader->m_includeChain = m_includeChain;
    loader->m_includeChain.push_back(file);
    // A failure in an included file ends that file only, and the including layout goes on with its
    // next element. Components made before the failure stay in the screen. The method still
    // returns true, as the problem is logged here.
    try {
        app->parseXmlFile(file, loader.get());
    } catch (const std::exception& e) {
        app->log("ScreenLayoutLoader: included file %s not fully read: %s\n", file.c_str(), e.what());
    } catch (...) {
        app->log("ScreenLayoutLoader: included file %s not fully read\n", file.c_str());
    }
    return true;
}

// Only the first character counts, and 0 means there is no usable key. Small letters become
// capitals, so "a" and "A" both give 65; digits keep their own code, such as 49 for "1".
int32_t ScreenLayoutLoader::asciiKeyCode(const std::string& key)
{
    if (key.empty())
        return 0;
    // A plain char can be signed, which would make bytes from 0x80 up negative and let them slip
    // past the range test below.
    const auto c = static_cast<unsigned char>(key[0]);
    if (c >= 0x80)
        return 0;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    return c;
}

// Binds a key to an action on the screen, included files sharing the same set of keys.
bool ScreenLayoutLoader::readKeyAction(const AttributeSet& attributes)
{
    const std::string action = attributes.getString("action", "");
    const std::string type = attributes.getString("type", "ascii");
    const std::string key = attributes.getString("key", "");
    if (key.empty() || action.empty())
        return drop("it names no key or no action");
    // The type decides how the key is read. The key "13" gives code 13 under a type other than
    // ascii, but under ascii, the default, only its "1" is used and the code is 49. A missing
    // number gives 0 and is dropped by the next test.
    const int32_t code = type == "ascii" ? asciiKeyCode(key) : attributes.getInt("key", 0);
    if (code <= 0)
        return drop("its key " + key + " has no key code");
    // The binding read first stays in force. The clash is logged here with its code, so no drop
    // reason is set.
    if (!m_target->addKeyAction(code, action)) {
        if (App* app = getApp())
            app->log("Warning: duplicate action for key code: %d\n", code);
        return false;
    }
    return true;
}

} // namespace engine
