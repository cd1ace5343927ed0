#pragma once
// The game screen's depth-sorted layer: children are kept in the order of their lower edge, so that what
// stands lower on the screen covers what stands higher; what follows a foreground character closely is
// faded so the character stays visible behind it.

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

private:
    // The index before which a child with these bounds goes, searched in the given list.
    size_t insertionPoint(const engine::RectF& bounds) const;
};

} // namespace game
