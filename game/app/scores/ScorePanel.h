#pragma once
// A screen that shows one ranked table in its "scoreTable" component and scrolls it while "scoreScrollUp"
// or "scoreScrollDown" is held: one step at the press, another after 0.4 s, then one every 0.1 s.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/ui/Table.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/scores/HighScoreTableModel.h"
#include "game/app/scores/RankedList.h"

namespace game {

class ScorePanel : public engine::TransitionScreen {
public:
    static constexpr float kFirstRepeatSeconds = 0.4f;
    static constexpr float kRepeatSeconds = 0.1f;

    ScorePanel() = default;
    ~ScorePanel() override = default;

    void update(engine::FrameEvent& event) override;
    void onButtonPress(const std::string& action) override;
    void onButtonRelease(const std::string& action) override;

    virtual void setList(RankedList* list);

    RankedList* getList() const { return m_list.get(); }
    engine::Table* getTable() const { return m_table.get(); }
    int32_t getScrollDirection() const { return m_scrollDirection; }

protected:
    void scrollStep();

private:
    engine::Ref<RankedList> m_list;
    engine::Ref<HighScoreTableModel> m_model;
    engine::Ref<engine::Table> m_table;
    int32_t m_scrollDirection = 0;
    float m_repeatTimer = 0.0f;
};

} // namespace game
