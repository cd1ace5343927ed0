#pragma once
// The home a chain is led into: bound to one follower colour (or none), it shows a base picture that turns
// active while the chain holds its colour, and a minimum count that it shows and files but that no rule of
// play tests. The play controller frees and scores the matching runs; the home only gives its colour.

#include "engine/ui/Container.h"
#include "engine/ui/Image.h"
#include "engine/ui/Selector.h"
#include "engine/ui/TextItem.h"
#include "game/world/Home.h"

namespace game {

class WimbitHome : public Home {
public:
    static constexpr float kSide = 15.0f;
    // The maze cell flag that keeps spawns off the home's cell.
    static constexpr uint32_t kNoSpawnFlag = 4;

    explicit WimbitHome(Level* owner);
    ~WimbitHome() override;

    static const ClassRecord& classRecord();
    // Reads a "wimbitHome" element into the level.
    static void readElement(Level& level, const engine::AttributeSet& attributes);

    const ClassRecord& getClassRecord() const override { return classRecord(); }
    FollowerColor getColor() const override { return m_color; }
    void setActive(bool active) override;
    void setCell(const engine::Point& cell) override;
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;
    void detachGameView() override { detachView(); }
    void detachEditorView() override { detachView(); }
    void writeXml(engine::XmlWriter& writer) override;
    std::unique_ptr<engine::AttributeSet> getParams() const override;
    // "minCount", the current value by default; the count text follows.
    void readXml(const engine::AttributeSet& attributes) override;

    // The pictures keep their colour until a view is attached again.
    virtual void setColor(FollowerColor color) { m_color = color; }
    virtual bool isActive() const { return m_active; }
    virtual int32_t getMinCount() const { return m_minCount; }
    // The count text is not refreshed.
    virtual void setMinCount(int32_t count) { m_minCount = count; }

    engine::Container* getView() const { return m_root.get(); }
    engine::Selector* getSelector() const { return m_selector.get(); }
    engine::TextItem* getCountText() const { return m_countText.get(); }
    bool isEditorView() const { return m_editorView; }

private:
    // Root, selector and base picture; the count text below them.
    void buildView(GameScreen* screen, bool editor);
    void buildCountText();
    void refreshCountText();
    void detachView();

    engine::Ref<engine::Container> m_root;
    engine::Ref<engine::Selector> m_selector;
    engine::Ref<engine::Image> m_baseImage;
    engine::Ref<engine::Container> m_activeContainer;
    engine::Ref<engine::Image> m_activeImage;
    engine::Ref<engine::TextItem> m_countText;
    FollowerColor m_color = FollowerColor::None;
    bool m_active = false;
    bool m_editorView = true;
    int32_t m_minCount = 0;
};

} // namespace game
