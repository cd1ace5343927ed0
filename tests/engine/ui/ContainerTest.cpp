/*
 * Checks how a container adds, removes, updates, measures, hit-tests and draws its children, and
 * how an image measures and draws itself. The fixed cases build a small tree of boxes, run one
 * operation on it and compare the outcome with values worked out by hand. The random test applies
 * the same actions to real components and to a tree of PlainNode objects, which spells out the
 * flag rules, and compares the two after each step. Both sides must get the same actions in the
 * same order, or they drift apart and later comparisons fail.
 */
#include "engine/ui/Container.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/ui/Image.h"
#include "support/RecordingRenderContext.h"
#include "support/UiTestApp.h"

using engine::Component;
using engine::Container;
using engine::RectF;
using engine::Ref;
using engine::Vec2;
using test::Box;

namespace {

class ContainerTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared and destroyed in reverse, so the app exists
    // before the root is made and outlives it.
    test::UiTestApp app;
    Ref<Container> root = new Container;
};

// Tells which children the removal hook heard of, and whether each was still alive then.
class HookLog : public Container {
public:
    void onChildRemoved(Component* child) override
    {
        // The text is put together during the call, because the child may be destroyed by the time
        // the test reads the log.
        removed.push_back(child->getName() + (child->refCount() > 0 ? " alive" : " gone"));
    }
    std::vector<std::string> removed;
};

TEST_F(ContainerTest, AdjacentChildrenMarkedForDeletionAreBothRemovedInOnePass)
{
    auto* a = new Box(1, 1, Component::Update);
    auto* b = new Box(1, 1, Component::Update);
    auto* c = new Box(1, 1, Component::Update);
    auto* d = new Box(1, 1, Component::Update);
    for (Box* box : { a, b, c, d })
        root->addChild(box);
    // This reference keeps c alive after its removal so that its counters, flags and parent can be
    // read. No such reference is held for b, so b must not be touched after the update.
    Ref<Box> keepC = c;
    // b and c stand at indexes 1 and 2. Once b is erased, c slides to index 1, and a pass that
    // moved on to index 2 would skip it and leave three children.
    b->setOwnFlags(Component::Delete);
    c->setOwnFlags(Component::Delete);
    engine::FrameEvent event = test::frame(0.1f);
    root->update(event);
    ASSERT_EQ(root->getChildCount(), 2u);
    EXPECT_EQ(root->getChild(0), a);
    EXPECT_EQ(root->getChild(1), d);
    // d slides from index 3 to index 1 during the pass and must still be updated exactly once.
    EXPECT_EQ(d->updates, 1);
    // The removed child was updated one last time and gave its Delete flag back.
    EXPECT_EQ(keepC->updates, 1);
    EXPECT_FALSE(keepC->testOwnFlags(Component::Delete));
    EXPECT_EQ(keepC->getParent(), nullptr);
    // The root had Delete only from its children, so the flag has to go when the last child
    // carrying it goes.
    EXPECT_FALSE(root->testFlags(Component::Delete));
}

TEST_F(ContainerTest, AHiddenChildIsRemovedButOneWithDeleteBlockedStays)
{
    auto* hidden = new Box(1, 1, 0);
    auto* blocked = new Box(1, 1, 0);
    root->addChild(hidden);
    root->addChild(blocked);
    // Neither box has the Update flag, and this one is hidden as well, so Delete alone must bring
    // the pass to it.
    hidden->setVisible(false);
    hidden->setOwnFlags(Component::Delete);
    // A block masks the flag without clearing it: the box still owns Delete, but the pass does not
    // act on it.
    blocked->blockFlags(Component::Delete);
    blocked->setOwnFlags(Component::Delete);
    engine::FrameEvent event = test::frame(0.1f);
    root->update(event);
    ASSERT_EQ(root->getChildCount(), 1u);
    EXPECT_EQ(root->getChild(0), blocked);
}

TEST_F(ContainerTest, ChildrenAddedDuringThePassAreUpdatedInTheSamePass)
{
    auto* adder = new Box(1, 1, Component::Update);
    auto* added = new Box(1, 1, Component::Update);
    root->addChild(adder);
    adder->onUpdate = [&] {
        // The count is 1 only while the adder is alone, so a second call of the hook would not add
        // the box again.
        if (root->getChildCount() == 1)
            root->addChild(added);
    };
    engine::FrameEvent event = test::frame(0.1f);
    // The list grows from one to two children while it is being walked, so the pass must read the
    // size anew on each turn.
    root->update(event);
    EXPECT_EQ(added->updates, 1);
}

TEST_F(ContainerTest, AChildRemovedByAnotherDuringThePassDoesNotBreakIt)
{
    auto* remover = new Box(1, 1, Component::Update);
    auto* victim = new Box(1, 1, Component::Update);
    auto* last = new Box(1, 1, Component::Update);
    root->addChild(remover);
    root->addChild(victim);
    root->addChild(last);
    // The victim stands right behind the remover and has no reference held by the test, so it may
    // be destroyed in the middle of the pass. The last box moves from index 2 to index 1 at that
    // moment and must not be skipped.
    remover->onUpdate = [&] { root->removeChild(victim); };
    engine::FrameEvent event = test::frame(0.1f);
    root->update(event);
    EXPECT_EQ(root->getChildCount(), 2u);
    EXPECT_EQ(last->updates, 1);
}

TEST_F(ContainerTest, TheUpdatePassShiftsTheOriginForTheChildren)
{
    root->setPositionXY(10, 20);
    auto* child = new Box(1, 1, Component::Update);
    child->setPositionXY(1, 2);
    root->addChild(child);
    engine::FrameEvent event = test::frame(0.1f);
    event.origin = Vec2(100, 100);
    root->update(event);
    // Event origin, root position and child position add up: 100 + 10 + 1 = 111 and 100 + 20 + 2 =
    // 122.
    EXPECT_EQ(child->getAbsolutePosition(), Vec2(111, 122));
    // The shift has to be undone after the children, or whatever is updated next with the same
    // event would start from the wrong origin.
    EXPECT_EQ(event.origin, Vec2(100, 100));
}

TEST_F(ContainerTest, RemoveAllChildrenTellsTheHookWhileEachChildIsAlive)
{
    Ref<HookLog> log = new HookLog;
    auto* a = new Box(1, 1);
    auto* b = new Box(1, 1);
    a->setName("a");
    b->setName("b");
    log->addChild(a);
    log->addChild(b);
    log->removeAllChildren();
    // The hook hears of the children in the order they were added, with a count above zero for
    // both.
    EXPECT_EQ(log->removed, (std::vector<std::string> { "a alive", "b alive" }));
    EXPECT_EQ(log->getChildCount(), 0u);
    // The container held the one reference to this box, so after the removal a lookup by name must
    // not find it.
    EXPECT_EQ(app.findComponent("a"), nullptr);
    // The log never set Visible on itself. It had the flag from its boxes and loses it with them.
    EXPECT_FALSE(log->testFlags(Component::Visible));
}

TEST_F(ContainerTest, AddingTwiceKeepsOneEntryAndRemovingAStrangerDoesNothing)
{
    Ref<Box> box = new Box(1, 1);
    root->addChild(box.get());
    root->addChild(box.get());
    EXPECT_EQ(root->getChildCount(), 1u);
    // One reference belongs to the test and one to the container. If the second addChild took
    // another, the count would be 3.
    EXPECT_EQ(box->refCount(), 2);
    Ref<Box> stranger = new Box(1, 1);
    root->removeChild(stranger.get());
    EXPECT_EQ(root->getChildCount(), 1u);
    root->removeChild(box.get());
    EXPECT_EQ(box->refCount(), 1);
}

TEST_F(ContainerTest, HitTestPrefersTheLaterChildAndReportsItsParentsCoordinates)
{
    root->setOwnFlags(0);
    auto* group = new Container;
    group->setPositionXY(100, 100);
    auto* under = new Box(50, 50, Component::Input);
    auto* over = new Box(50, 50, Component::Input);
    over->setPositionXY(10, 10);
    root->addChild(group);
    group->addChild(under);
    group->addChild(over);
    // The hit test goes by the bounds, so they are brought up to date once the tree is complete.
    root->recalcBounds();

    // Inside the group this is (20, 20). One box spans 0 to 50 there and the other 10 to 60, so
    // both hold the point and the one added later wins.
    Vec2 point(120, 120);
    EXPECT_EQ(root->hitTest(Component::Input, point), over);
    // The point is passed in and out. It comes back in the coordinates of the group, the parent of
    // the box that was hit, and not as (10, 10) within that box.
    EXPECT_EQ(point, Vec2(20, 20));
    // In the group this is (5, 5), short of the upper box, which starts at 10.
    Vec2 onlyUnder(105, 105);
    EXPECT_EQ(root->hitTest(Component::Input, onlyUnder), under);
}

TEST_F(ContainerTest, AContainerWithoutOwnInputIsHitOnlyThroughItsChild)
{
    auto* group = new Container;
    auto* child = new Box(10, 10, Component::Input);
    child->setPositionXY(20, 20);
    // The filler covers (0, 0) to (10, 10) but has no Input flag, so a point on it lies within the
    // bounds of the group and still hits nothing.
    auto* filler = new Box(10, 10, Component::Visible);
    root->addChild(group);
    group->addChild(filler);
    group->addChild(child);
    root->recalcBounds();
    Vec2 inGroupOnly(5, 5);
    EXPECT_EQ(root->hitTest(Component::Input, inGroupOnly), nullptr);
    Vec2 onChild(25, 25);
    EXPECT_EQ(root->hitTest(Component::Input, onChild), child);

    // With Input of its own the group becomes a target where none of its children takes the point.
    group->setOwnFlags(Component::Input);
    Vec2 nowGroup(5, 5);
    EXPECT_EQ(root->hitTest(Component::Input, nowGroup), group);
    // The group was hit, so the point is given in the coordinates of the root, where it started.
    EXPECT_EQ(nowGroup, Vec2(5, 5));
}

TEST_F(ContainerTest, ABlockedSubtreeIsNotHit)
{
    auto* group = new Container;
    auto* child = new Box(10, 10, Component::Input);
    root->addChild(group);
    group->addChild(child);
    root->recalcBounds();
    // The child has Input and lies under the point, but the block on the group keeps the search
    // from going down to it.
    group->blockFlags(Component::Input);
    Vec2 point(5, 5);
    EXPECT_EQ(root->hitTest(Component::Input, point), nullptr);
}

TEST_F(ContainerTest, BoundsAlwaysReachTheOriginAndFollowNegativeScale)
{
    auto* child = new Box(10, 10);
    child->setPositionXY(-30, -30);
    root->addChild(child);
    root->recalcBounds();
    // The child spans -30 to -20 on both axes. The bounds also take in the container's own origin,
    // which stretches them to 0.
    EXPECT_EQ(root->getBounds(), RectF(-30, -30, 0, 0));

    Ref<Container> flipped = new Container;
    auto* right = new Box(10, 10);
    right->setPositionXY(10, 0);
    flipped->addChild(right);
    flipped->setScaleXY(-2, 1);
    flipped->setPositionXY(100, 0);
    flipped->recalcBounds();
    // The child spans 10 to 20 in x, which becomes 0 to 20 with the origin. Scaling by -2 turns
    // this into -40 to 0, and the position moves it to 60 to 100, with the smaller edge still on
    // the left.
    EXPECT_EQ(flipped->getBounds(), RectF(60, 0, 100, 10));
    EXPECT_FALSE(flipped->testFlags(Component::BoundsDirty));
}

TEST_F(ContainerTest, DrawSkipsHiddenChildrenAndKeepsStateBalanced)
{
    auto* shown = new Box(1, 2);
    shown->setPositionXY(5, 6);
    auto* hidden = new Box(3, 4);
    hidden->setVisible(false);
    root->addChild(shown);
    root->addChild(hidden);
    test::RecordingRenderContext context;
    root->draw(context);
    ASSERT_EQ(context.calls.size(), 1u);
    EXPECT_EQ(context.calls[0].translation, Vec2(5, 6));
    // The depth is back at 1 after drawing, so states saved on the way down were restored on the
    // way up.
    EXPECT_EQ(context.stateDepth(), 1u);
}

TEST_F(ContainerTest, DebugDumpOfAnEmptyContainerIsItsLineAndItsClosingLine)
{
    root->debugDump(1);
    const auto lines = app.takeLog();
    ASSERT_EQ(lines.size(), 2u);
    // Searching backwards from position 0 can match only at the start, so the result is 0 when the
    // line begins with this text. What follows the name is left open.
    EXPECT_EQ(lines[0].rfind("\t<Container name=\"[unknown]\"", 0), 0u);
    EXPECT_EQ(lines[1], "\t</Container >\n");
}

struct ImageBoundsCase {
    float sx, sy;
    int32_t pivotMode;
    RectF expected;
};

TEST_F(ContainerTest, ImageBoundsUseThePivotAndTheAbsoluteScale)
{
    // In mode 0 the 10 by 10 image grows right and down from its position, so a scale of 2 spans
    // 100 to 120. In mode 1 the position is the middle, which gives 95 to 105 and -5 to 5. A
    // negative scale yields the same rectangle as its positive twin.
    const ImageBoundsCase cases[] = {
        { 2, 2, 0, RectF(100, 0, 120, 20) },
        { -2, 2, 0, RectF(100, 0, 120, 20) },
        { 1, 1, 1, RectF(95, -5, 105, 5) },
        { -1, -1, 1, RectF(95, -5, 105, 5) },
    };
    for (const ImageBoundsCase& c : cases) {
        Ref<engine::Bitmap> bitmap = app.createImage(10, 10);
        bitmap->setPivotMode(c.pivotMode);
        Ref<engine::Image> image = new engine::Image(bitmap.get());
        image->setPositionXY(100, 0);
        image->setScaleXY(c.sx, c.sy);
        image->recalcBounds();
        EXPECT_EQ(image->getBounds(), c.expected) << c.sx << " " << c.pivotMode;
    }
    // Without a bitmap the bounds are empty at (0, 0), not at the position of the image, and
    // drawing records no call.
    Ref<engine::Image> empty = new engine::Image(nullptr);
    empty->setPositionXY(100, 100);
    empty->recalcBounds();
    EXPECT_EQ(empty->getBounds(), RectF(0, 0, 0, 0));
    test::RecordingRenderContext context;
    empty->draw(context);
    EXPECT_TRUE(context.calls.empty());
}

TEST_F(ContainerTest, AnImageDrawsItsSourceRectangleWhenAsked)
{
    Ref<engine::Bitmap> bitmap = app.createImage(10, 10);
    Ref<engine::Image> image = new engine::Image(bitmap.get());
    test::RecordingRenderContext context;
    image->draw(context);
    // The switch and the rectangle are set separately. The first draw ran before either and must
    // be recorded as the other kind of call.
    image->setUseSourceRect(true);
    image->setSourceRect(engine::Rect(1, 2, 3, 4));
    image->draw(context);
    ASSERT_EQ(context.calls.size(), 2u);
    EXPECT_EQ(context.calls[0].kind, "imageAtOrigin");
    EXPECT_EQ(context.calls[1].kind, "image");
    EXPECT_EQ(context.calls[1].source, engine::Rect(1, 2, 3, 4));
}

// The flag rules as plainly as they read, on a tree of plain nodes: each container recomputes its flags
// from all its children whenever a bit may go, and a link is whatever the last setParent or clearParent
// left, as with the real components.
struct PlainNode {
    bool container = false;
    // Bits set on the node itself. They are part of flags too, which also holds what the children
    // pass up.
    uint32_t own = 0;
    uint32_t flags = 0;
    // Masks bits when a pass looks at this node. It changes neither flags nor what the parent
    // receives.
    uint32_t block = 0;
    // The container that hears of flag changes. For a child listed in two containers this is the
    // one it was added to last, and the other is not told.
    PlainNode* parent = nullptr;
    std::vector<PlainNode*> children;

    bool listed(const PlainNode* child) const
    {
        return std::find(children.begin(), children.end(), child) != children.end();
    }
    void addFlags(uint32_t bits)
    {
        // A node that already has all the bits does not trouble its parent, which ends the climb
        // early.
        if ((bits & ~flags) == 0)
            return;
        flags |= bits;
        if (parent)
            parent->addFlags(bits);
    }
    void removeFlags(uint32_t bits)
    {
        // Only bits that are set and not the node's own can go. With own 4 and flags 6, removing 6
        // leaves 4, and a child that holds 2 brings the result back to 6.
        if ((flags & bits & ~own) == 0)
            return;
        flags = (flags & ~bits) | own;
        for (const PlainNode* child : children)
            flags |= child->flags;
        // The parent is asked even if a child has just restored the bit, and it gathers the flags
        // of its own children in the same way.
        if (parent)
            parent->removeFlags(bits);
    }
    void recompute()
    {
        // This drops all inherited bits, and the remaining children put theirs back. BoundsDirty
        // is added afterwards, because this call would otherwise take it away again.
        removeFlags(~own);
        addFlags(Component::BoundsDirty);
    }
    void addChild(PlainNode* child)
    {
        // A child already listed keeps its parent link as it is, even if that link names another
        // container by now.
        if (listed(child))
            return;
        children.push_back(child);
        addFlags(child->flags);
        addFlags(Component::BoundsDirty);
        // The link is overwritten without a word to the former container, which goes on listing
        // the child.
        child->parent = this;
    }
    void removeChild(PlainNode* child)
    {
        auto it = std::find(children.begin(), children.end(), child);
        if (it == children.end())
            return;
        children.erase(it);
        // The link is cleared even when it names a different container from the one that removes
        // the child.
        child->parent = nullptr;
        recompute();
    }
    void removeAllChildren()
    {
        for (PlainNode* child : children)
            child->parent = nullptr;
        children.clear();
        recompute();
    }
    void recalcBounds()
    {
        for (PlainNode* child : children) {
            // A child that blocks BoundsDirty is passed over and keeps the flag.
            if (child->flags & ~child->block & Component::BoundsDirty)
                child->recalcBounds();
        }
        // This must follow the children, since removeFlags gathers their flags again. A child
        // still dirty leaves this container dirty as well.
        removeFlags(Component::BoundsDirty);
    }
    void update()
    {
        // The header has no increment, because after an erase the next child stands at the same
        // index.
        for (size_t i = 0; i < children.size();) {
            PlainNode* child = children[i];
            // Delete in flags may come from further down, so the child is visited to reach the
            // marked node. The removal below looks at own instead, so a container does not go
            // merely because something inside it is marked.
            if (child->flags & ~child->block & (Component::Update | Component::Delete))
                child->update();
            if (child->own & ~child->block & Component::Delete) {
                // The bit has to leave own first, as removeFlags keeps whatever the node owns.
                child->own &= ~Component::Delete;
                child->removeFlags(Component::Delete);
                children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
                child->parent = nullptr;
                recompute();
            } else {
                ++i;
            }
        }
    }
};

// Random trees whose flags are set, cleared, added and removed on any node, whose children come and go by
// every way there is (also into a second container while still listed in the first), with bounds
// recalculated and Delete passes run from the root: every node's flags stay those of the plain rules.
TEST_F(ContainerTest, KeepsTheFlagsOfThePlainRulesOnRandomTrees)
{
    const uint32_t bitsToUse[] = { Component::Visible, Component::Input, Component::Update,
        Component::BoundsDirty, Component::Delete, 1u << 7, 1u << 30 };
    // Takes each bit with a chance of one in four, so the empty set comes up as well.
    const auto randomBits = [&] {
        uint32_t bits = 0;
        for (uint32_t bit : bitsToUse) {
            if (engine::randomInt(0, 3) == 0)
                bits |= bit;
        }
        return bits;
    };
    for (uint32_t seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // Seeding each round afresh lets a failure be repeated from the seed shown in the trace.
        engine::seedRandom(seed);
        // These references keep removed components alive, so they can be compared and added again
        // later.
        std::vector<Ref<Component>> nodes;
        std::vector<std::unique_ptr<PlainNode>> plain;
        for (int32_t i = 0; i < 16; ++i) {
            const bool container = i < 6;
            nodes.push_back(container ? static_cast<Component*>(new Container) : new Box(5.0f, 5.0f, 0));
            plain.push_back(std::make_unique<PlainNode>());
            plain.back()->container = container;
            // The starting flags are copied from the new component, while own stays 0, which the
            // first comparison then expects of the real one too.
            plain.back()->flags = nodes.back()->getFlags();
        }
        // Nodes 0 to 5 are containers and node 0 the root.
        const auto pick = [&](int32_t from) { return static_cast<size_t>(engine::randomInt(from, 15)); };
        const auto pickContainer = [&] { return static_cast<size_t>(engine::randomInt(0, 5)); };
        // Whether b lies in a's subtree, over the lists (a child may be listed in two containers).
        const auto reaches = [&](size_t a, size_t b) {
            // A node counts as reaching itself. A child in two lists may be visited twice, but the
            // walk ends because no rings are ever built.
            std::vector<const PlainNode*> pending { plain[a].get() };
            while (!pending.empty()) {
                const PlainNode* node = pending.back();
                pending.pop_back();
                if (node == plain[b].get())
                    return true;
                pending.insert(pending.end(), node->children.begin(), node->children.end());
            }
            return false;
        };
        const auto asContainer = [&](size_t i) { return static_cast<Container*>(nodes[i].get()); };
        for (int32_t step = 0; step < 400; ++step) {
            const size_t n = pick(0);
            PlainNode& p = *plain[n];
            const uint32_t bits = randomBits();
            const int32_t action = engine::randomInt(0, 12);
            switch (action) {
            case 0:
                nodes[n]->setOwnFlags(bits);
                p.own |= bits;
                p.addFlags(bits);
                break;
            case 1:
                nodes[n]->clearOwnFlags(bits);
                p.own &= ~bits;
                p.removeFlags(bits);
                break;
            case 2:
                nodes[n]->addFlags(bits);
                p.addFlags(bits);
                break;
            case 3:
                nodes[n]->removeFlags(bits);
                p.removeFlags(bits);
                break;
            case 4:
                nodes[n]->setPositionXY(1.0f, 2.0f);
                // The position is the same each time, and BoundsDirty is expected even when the
                // move changes nothing.
                p.addFlags(Component::BoundsDirty);
                break;
            case 5:
                nodes[0]->recalcBounds();
                plain[0]->recalcBounds();
                break;
            // Adding gets three of the thirteen actions, which lets the trees fill up against the
            // actions that take children away.
            case 6:
            case 7:
            case 8: {
                const size_t c = pickContainer();
                // Picking from 1 upwards keeps node 0 out of any list, so it stays the root.
                const size_t child = pick(1);
                // If the container lies below the child, or is the child, adding it would close a
                // ring and the walks would not end.
                if (reaches(child, c))
                    break;
                asContainer(c)->addChild(nodes[child].get());
                plain[c]->addChild(plain[child].get());
                break;
            }
            case 9: {
                const size_t c = pickContainer();
                // The node is often not listed in this container, and then both sides must leave
                // everything as it was.
                asContainer(c)->removeChild(nodes[n].get());
                plain[c]->removeChild(&p);
                break;
            }
            case 10:
                if (engine::randomInt(0, 3) == 0) {
                    const size_t c = pickContainer();
                    asContainer(c)->removeAllChildren();
                    plain[c]->removeAllChildren();
                }
                break;
            case 11:
                if (engine::randomInt(0, 1) == 0) {
                    nodes[n]->blockFlags(bits);
                    p.block |= bits;
                } else {
                    nodes[n]->unblockFlags(bits);
                    p.block &= ~bits;
                }
                break;
            default: {
                // The marked node may be detached or be the root itself. It then keeps Delete, as
                // no container reached by the pass lists it.
                nodes[n]->setOwnFlags(Component::Delete);
                p.own |= Component::Delete;
                p.addFlags(Component::Delete);
                engine::FrameEvent event;
                nodes[0]->update(event);
                plain[0]->update();
                break;
            }
            }
            for (size_t i = 0; i < nodes.size(); ++i) {
                // Comparing after each step makes a failure name the first step at which the two
                // trees differ.
                ASSERT_EQ(nodes[i]->getFlags(), plain[i]->flags) << "node " << i << ", step " << step;
                ASSERT_EQ(nodes[i]->getOwnFlags(), plain[i]->own) << "node " << i << ", step " << step;
                const PlainNode* parent = plain[i]->parent;
                // Both vectors share their indexes, so the place of the plain parent leads to the
                // real container that should be the parent.
                const Container* realParent = parent
                    ? asContainer(static_cast<size_t>(
                        std::find_if(plain.begin(), plain.end(), [&](auto& q) { return q.get() == parent; })
                        - plain.begin()))
                    : nullptr;
                ASSERT_EQ(nodes[i]->getParent(), realParent) << "node " << i << ", step " << step;
                if (plain[i]->container) {
                    ASSERT_EQ(asContainer(i)->getChildCount(), plain[i]->children.size()) << "node " << i;
                }
            }
        }
        // The vector still holds all nodes here, so emptying the containers destroys none of them
        // midway.
        for (size_t c = 0; c < 6; ++c)
            asContainer(c)->removeAllChildren();
    }
}

// A group in front whose bounds hold the point but whose children miss it hands the point back unchanged, so
// that the button behind it can still be clicked.
TEST_F(ContainerTest, AGroupThatMissesGivesThePointBackToTheChildBehindIt)
{
    root->setOwnFlags(0);
    auto* button = new Box(20, 20, Component::Input);
    button->setPositionXY(35, 35);
    auto* group = new Container;
    group->setOwnFlags(0);
    group->setPositionXY(30, 30);
    auto* distant = new Box(10, 10, Component::Input);
    // The box lies at 100 to 110 in the group. Together with the origin the group's bounds span 30
    // to 140 in the root and hold the point (40, 40).
    distant->setPositionXY(100, 100);
    root->addChild(button);
    root->addChild(group);
    group->addChild(distant);
    root->recalcBounds();
    Vec2 point(40, 40);
    EXPECT_EQ(root->hitTest(Component::Input, point), button);
    // The group is asked first and sees the point as (10, 10). Left that way, it would miss the
    // button, which starts at 35.
    EXPECT_EQ(point, Vec2(40, 40));
}

} // namespace
