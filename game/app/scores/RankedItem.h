#pragma once
// One row of a ranked table: a rank and a value the table orders by, carried to and from attribute sets with
// the keys "rank", "player", "points" and "level" (the registry, the score service's reply, the table).

#include <cstdint>

#include "engine/core/Object.h"

namespace engine {
class AttributeSet;
}

namespace game {

class RankedItem : public virtual engine::Object {
public:
    // The highest rank a row may carry; a rank outside 1..kMaxRank counts as none, so renumbering the rows
    // behind it can never overflow.
    static constexpr int32_t kMaxRank = 1000000;

    ~RankedItem() override = default;

    virtual int32_t getSortValue() const = 0;
    virtual void writeTo(engine::AttributeSet& values) const;
    virtual void readFrom(const engine::AttributeSet& values);
    virtual void writeDisplay(engine::AttributeSet& values) const;
    virtual void writeDefaults(engine::AttributeSet& values) const;

    int32_t getRank() const { return m_rank; }
    void setRank(int32_t rank) { m_rank = rank; }
    bool hasRank() const { return m_rank > 0 && m_rank <= kMaxRank; }

private:
    int32_t m_rank = 0;
};

} // namespace game
