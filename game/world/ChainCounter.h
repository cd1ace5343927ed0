#pragma once
// A counter that shows a required chain length. Touched by the hero it counts the chain's followers one by
// one; a chain long enough pays a chain bonus and scatters bonus jewels over the maze, once; a chain too
// short is rejected, and the counter is ready again once the hero has stepped off.

#include "engine/ui/Container.h"
#include "engine/ui/TextItem.h"
#include "game/world/Device.h"
#include "game/world/PickupState.h"

namespace game {

class ChainLink;

class ChainCounter : public Device {
public:
    explicit ChainCounter(Level* owner);
    ~ChainCounter() override;

    static const ClassRecord& classRecord();
    static void readElement(Level& level, const engine::AttributeSet& attributes);
    const ClassRecord& getClassRecord() const override { return classRecord(); }
    void update(engine::FrameEvent& event) override;
    void onHeroTouch(HeroWimbit* hero) override;
    int32_t getRatingBonus() const override { return 500; }
    void setLevel(Level* level) override;
    void setCell(const engine::Point& cell) override { placeAtCell(cell); }
    void attachGameView(GameScreen* screen) override;
    void attachEditorView(GameScreen* screen) override;
    std::unique_ptr<engine::AttributeSet> getParams() const override;
    // "wimbitCount" below 1 reads 1, "numJewelRange" is capped at the maze's cell count and lifetimes that
    // are not finite keep the current ones; each is logged.
    void readXml(const engine::AttributeSet& attributes) override;
    void writeXml(engine::XmlWriter& writer) override;

    int32_t getRequiredCount() const { return m_requiredCount; }
    const engine::IntRange& getJewelCountRange() const { return m_jewelCount; }
    const engine::FloatRange& getJewelLifetimeRange() const { return m_jewelLifetime; }
    engine::TextItem* getCountText() const { return m_countText.get(); }
    engine::Component* getView() const { return m_view.get(); }
    const char* getStateName() const { return m_states.currentName(); }

    // For the states.
    PickupStateHolder& states() { return m_states; }
    int32_t getCounted() const { return m_counted; }
    void setCounted(int32_t counted) { m_counted = counted; }
    int32_t getChainLength() const { return m_chainLength; }
    void setChainLength(int32_t length) { m_chainLength = length; }
    ChainLink* getHero() const { return m_hero; }
    void setHero(ChainLink* hero) { m_hero = hero; }
    void showNumber(int32_t number);
    void playSound(const char* name, float pitch);
    // Throws the jewels: a count from the count range (at least one), each to a random free cell.
    void payJewels();

private:
    void buildView(GameScreen* screen);

    engine::Ref<engine::TextItem> m_countText;
    int32_t m_requiredCount = 5;
    engine::IntRange m_jewelPoints { 3, 5 };
    engine::IntRange m_jewelCount { 5, 5 };
    engine::FloatRange m_jewelLifetime { 12.0f, 12.5f };
    int32_t m_counted = 0;
    int32_t m_chainLength = 0;
    // Not counted: the play controller holds the hero for as long as the level runs.
    ChainLink* m_hero = nullptr;
    PickupStateHolder m_states;
};

} // namespace game
