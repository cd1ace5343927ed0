#pragma once
// The game screen's depth-sorted layer: children are kept in the order of their lower edge, so that what
// stands lower on the screen covers what stands higher; what follows a foreground character closely is
// faded so the character stays visible behind it.
//
// Every sprite on it asks for its place after each move, so the layer keeps the children's keys beside
// the list (told of every change of their bounds) and counts the neighbours out of order: while there are
// none a place is found by bisection, otherwise by a walk over the keys.

#include <vector>

#include "engine/ui/Container.h"

namespace game {

class SortLayer : public engine::Container {
public:
    // Names that steer the fading.
    static constexpr const char* kForegroundCharacter = "foregroundCharacter";
    static constexpr const char* kBackgroundCharacter = "backgroundCharacter";

    SortLayer() = default;
    ~SortLayer() override;

    std::string getTypeName() override { return "SortLayer"; }
    void draw(engine::RenderContext& context) override;
    // Removal is Container's: a child taken out from outside loses its parent link and the reference it
    // held on itself; only a resort moves an entry without touching them.
    void addChild(engine::Component* child) override;
    virtual void clear() { removeAllChildren(); }
    // Called by a child after it moved: it recalculates its bounds and takes its place in the order.
    virtual void resortChild(engine::Component* child);
    void onChildRemoved(engine::Component* child) override;
    void onChildBoundsChanged(engine::Component* child) override;

private:
    // What places a child: the bottom, then the right edge of its bounds.
    struct Key {
        float bottom;
        float right;
    };

    static Key keyOf(engine::Component* child);
    // Whether the two neighbours are out of order at the places they stand, 1 or 0.
    size_t disorderAt(size_t left, size_t right) const;
    // The pairs out of order that the entry at the index belongs to.
    size_t disorderAround(size_t index) const;
    // The pair the entry at the index stands between, out of order: 1 or 0.
    size_t disorderAcross(size_t index) const;
    bool keysCurrent() const;
    void readKeys();
    // The index before which a child with this key goes, in the list with the entry at skip left out
    // (none left out when skip is past the end).
    size_t insertionPoint(const Key& key, size_t skip) const;

    std::vector<Key> m_keys;
    size_t m_disorder = 0;
    bool m_keysRead = false;
    uint32_t m_keysBreaks = 0;
};

} // namespace game
