/*
 * Checks a layer that keeps its children in drawing order by their bounds and fades sprites that
 * would cover a character. A child's place is decided when it is added or resorted and not when it
 * moves, so tests move sprites with or without a resort on purpose. Small fixed scenes cover the
 * order, the parent links, the reference counts and the fading. The last test then applies random
 * operations to the layer and to a simple model and compares both lists after each step.
 */
#include "game/world/SortLayer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/Image.h"
#include "support/FakeApp.h"
#include "support/RecordingRenderContext.h"

namespace {

using engine::Component;
using engine::Image;
using engine::Ref;
using game::SortLayer;

// Gives each test an empty layer and helpers to make sprites and read the order. The app makes the
// bitmaps and is declared before the layer, so it is destroyed after it.
class SortLayerTest : public ::testing::Test {
protected:
    // A sprite of w x h pixels whose pivot is its centre, placed at (x, y).
    Ref<Image> sprite(float x, float y, int32_t w = 10, int32_t h = 10, const char* name = "")
    {
        Ref<engine::Bitmap> bitmap = app.createImage(w, h);
        // With the pivot in the centre, a sprite 10 high at y = 100 has its bottom at 105, and the
        // bottom is what the layer sorts by.
        bitmap->setPivotMode(1);
        Ref<Image> image = new Image(bitmap.get());
        image->setPositionXY(x, y);
        // The name is what marks a sprite as a foreground or background character.
        if (*name)
            image->setName(name);
        return image;
    }

    // Lists the children from first to last drawn, as bare pointers that are meant only for
    // comparing.
    std::vector<engine::Component*> order() const
    {
        std::vector<engine::Component*> children;
        for (size_t i = 0; i < layer->getChildCount(); ++i)
            children.push_back(layer->getChild(i));
        return children;
    }

    test::FakeApp app;
    Ref<SortLayer> layer = new SortLayer();
};

TEST_F(SortLayerTest, OrdersByBottomThenRightDescendingThenArrival)
{
    Ref<Image> low = sprite(0.0f, 100.0f);
    Ref<Image> high = sprite(0.0f, 10.0f);
    Ref<Image> left = sprite(0.0f, 50.0f);
    Ref<Image> right = sprite(40.0f, 50.0f);
    Ref<Image> sameAsLeft = sprite(0.0f, 50.0f);
    for (Image* image : { low.get(), high.get(), left.get(), right.get(), sameAsLeft.get() })
        layer->addChild(image);
    // The bottoms are 15 for high, 105 for low and 55 for the rest. Among those three, the right
    // edge at 45 goes before the two at 5, and these keep the order in which they were added.
    const std::vector<engine::Component*> expected { high.get(), right.get(), left.get(), sameAsLeft.get(),
        low.get() };
    EXPECT_EQ(order(), expected);
}

TEST_F(SortLayerTest, AChildAddedTwiceIsListedOnce)
{
    Ref<Image> a = sprite(0.0f, 0.0f);
    layer->addChild(a.get());
    layer->addChild(a.get());
    EXPECT_EQ(layer->getChildCount(), 1u);
    EXPECT_EQ(a->getParent(), layer.get());
    // One reference is the test's and one the layer's; the second add must not take another.
    EXPECT_EQ(a->refCount(), 2);
}

TEST_F(SortLayerTest, AMoveTakesEffectOnlyAfterTheResort)
{
    Ref<Image> mover = sprite(0.0f, 10.0f);
    Ref<Image> other = sprite(0.0f, 50.0f);
    layer->addChild(mover.get());
    layer->addChild(other.get());
    // The bottom goes from 15 to 85, past the other's 55, yet the list stays as it was until
    // resortChild.
    mover->setPositionXY(0.0f, 80.0f);
    EXPECT_EQ(order(), (std::vector<engine::Component*> { mover.get(), other.get() }));
    layer->resortChild(mover.get());
    EXPECT_EQ(order(), (std::vector<engine::Component*> { other.get(), mover.get() }));
    EXPECT_EQ(mover->getParent(), layer.get());
    // Taking the child out and putting it back must neither lose a reference nor gain one.
    EXPECT_EQ(mover->refCount(), 2);

    mover->setPositionXY(0.0f, 0.0f);
    layer->resortChild(mover.get());
    EXPECT_EQ(order(), (std::vector<engine::Component*> { mover.get(), other.get() }));
    EXPECT_EQ(mover->refCount(), 2);
}

TEST_F(SortLayerTest, ResortOfAStrangerChangesNothing)
{
    Ref<Image> a = sprite(0.0f, 10.0f);
    Ref<Image> stranger = sprite(0.0f, 0.0f);
    layer->addChild(a.get());
    // A resort never adopts: a sprite that is not a child stays without a parent, and null is
    // ignored.
    layer->resortChild(stranger.get());
    layer->resortChild(nullptr);
    EXPECT_EQ(order(), (std::vector<engine::Component*> { a.get() }));
    EXPECT_EQ(stranger->getParent(), nullptr);
}

TEST_F(SortLayerTest, RemovingFromOutsideClearsTheParentLink)
{
    Ref<Image> a = sprite(0.0f, 10.0f);
    layer->addChild(a.get());
    layer->removeChild(a.get());
    EXPECT_EQ(layer->getChildCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->refCount(), 1);
    // Added again, it is a child as before and the layer's destruction lets it go cleanly.
    layer->addChild(a.get());
    EXPECT_EQ(a->getParent(), layer.get());
    // Drops the only reference to the layer and so destroys it. The sprite lives on, so its parent
    // link has to be cleared or it would point at freed memory.
    layer = nullptr;
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->refCount(), 1);
}

TEST_F(SortLayerTest, ClearLetsEveryChildGo)
{
    Ref<Image> a = sprite(0.0f, 10.0f);
    Ref<Image> b = sprite(0.0f, 20.0f);
    layer->addChild(a.get());
    layer->addChild(b.get());
    layer->clear();
    EXPECT_EQ(layer->getChildCount(), 0u);
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(b->refCount(), 1);
    // An emptied layer stops being visible and has its bounds marked for recalculation.
    EXPECT_FALSE(layer->testFlags(engine::Component::Visible));
    EXPECT_TRUE(layer->testFlags(engine::Component::BoundsDirty));
}

TEST_F(SortLayerTest, SpritesDrawnCloseAfterAForegroundCharacterAreFaded)
{
    Ref<Image> hero = sprite(100.0f, 100.0f, 10, 10, SortLayer::kForegroundCharacter);
    // Drawn before the hero (higher up): never faded by it.
    Ref<Image> before = sprite(100.0f, 95.0f, 10, 2);
    // Drawn after the hero at its own position.
    Ref<Image> atHero = sprite(100.0f, 100.0f, 10, 20);
    // A wall segment 18 pixels below the hero.
    Ref<Image> below = sprite(100.0f, 118.0f);
    Ref<Image> follower = sprite(100.0f, 101.0f, 10, 30, SortLayer::kBackgroundCharacter);
    for (Image* image : { hero.get(), before.get(), atHero.get(), below.get(), follower.get() }) {
        // The value 0.5 shows whether draw wrote to a sprite: ordinary ones end at 1.0 or 0.3,
        // while characters keep their 0.5.
        image->setAlpha(0.5f);
        layer->addChild(image);
    }
    // The bottoms are 96, 105, 110, 116 and 123. The right edges are all 105, so they decide
    // nothing here.
    ASSERT_EQ(order(), (std::vector<engine::Component*> { before.get(), hero.get(), atHero.get(), follower.get(),
                           below.get() }));
    test::RecordingRenderContext context;
    layer->draw(context);
    EXPECT_FLOAT_EQ(before->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(hero->getAlpha(), 0.5f);
    EXPECT_FLOAT_EQ(atHero->getAlpha(), 0.3f);
    EXPECT_FLOAT_EQ(below->getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ(follower->getAlpha(), 0.5f);
    EXPECT_EQ(context.calls.size(), 5u);

    // Once the hero walks away, the sprite is drawn opaque again.
    hero->setPositionXY(300.0f, 100.0f);
    layer->draw(context);
    EXPECT_FLOAT_EQ(atHero->getAlpha(), 1.0f);
}

TEST_F(SortLayerTest, ACharacterFarAboveIsDroppedFromTheFading)
{
    Ref<Image> hero = sprite(100.0f, 0.0f, 10, 10, SortLayer::kForegroundCharacter);
    Ref<Image> farBelow = sprite(100.0f, 150.0f);
    layer->addChild(hero.get());
    layer->addChild(farBelow.get());
    // Moved onto the sprite without a resort: it is still listed first, but beyond reach when compared.
    hero->setPositionXY(100.0f, 150.0f);
    // Added far down so that it is listed last, then moved up without a resort to keep that place.
    Ref<Image> late = sprite(100.0f, 300.0f);
    layer->addChild(late.get());
    late->setPositionXY(100.0f, 150.0f);
    test::RecordingRenderContext context;
    layer->draw(context);
    EXPECT_FLOAT_EQ(farBelow->getAlpha(), 0.3f);
    EXPECT_FLOAT_EQ(late->getAlpha(), 0.3f);

    hero->setPositionXY(100.0f, 0.0f);
    // Now only 10 pixels below the hero, near enough to be faded if he were still being compared
    // when its turn comes.
    late->setPositionXY(100.0f, 10.0f);
    layer->draw(context);
    EXPECT_FLOAT_EQ(farBelow->getAlpha(), 1.0f);
    // The hero left the working list at the sprite 150 pixels below, so the later one is not faded.
    EXPECT_FLOAT_EQ(late->getAlpha(), 1.0f);
}

// A sprite whose bounds stand on its position: width w centred on x, height h above y.
class Standee : public engine::Component {
public:
    Standee() { setOwnFlags(Visible); }
    std::string getTypeName() override { return "Standee"; }
    void draw(engine::RenderContext&) override { }
    void recalcBounds() override
    {
        // At (20, 30) with the default size the box runs from (15, 20) to (25, 30). The bottom
        // equals y, so sprites on the same y tie.
        m_bounds.set(m_position.x - width / 2, m_position.y - height, m_position.x + width / 2, m_position.y);
        // The bounds are current again, so the mark that asks for this calculation is taken off.
        removeFlags(BoundsDirty);
    }
    // Changing the size does not mark the bounds; the caller has to call recalcBounds afterwards.
    float width = 10.0f;
    float height = 10.0f;
};

// The order rules as plainly as they read: every place is searched from the front over the bounds the
// children have now.
class PlainSortModel {
public:
    void add(Component* child)
    {
        // A second add changes nothing, even if the child has moved since the first.
        if (std::find(list.begin(), list.end(), child) != list.end())
            return;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(placeFor(child)), child);
    }
    void resort(Component* child)
    {
        auto it = std::find(list.begin(), list.end(), child);
        if (it == list.end())
            return;
        // The child is still in the list here, and placeFor never stops at the child itself. Its
        // own index plus one therefore means it is already in place: at index 2 the answer is 3.
        if (placeFor(child) == static_cast<size_t>(it - list.begin()) + 1)
            return;
        list.erase(it);
        // The place is searched again because erasing has shifted the entries behind the old
        // position.
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(placeFor(child)), child);
    }
    void remove(Component* child) { list.erase(std::remove(list.begin(), list.end(), child), list.end()); }

    std::vector<Component*> list;

private:
    // Finds the first entry that must come after the child: one with a lower bottom on screen, or
    // the same bottom and a smaller right edge. Equal bounds are passed, so a newcomer goes behind
    // them. A NaN bottom fails both comparisons, so such a child goes to the end, and others pass
    // over it.
    size_t placeFor(Component* child) const
    {
        const engine::RectF& b = child->getBounds();
        for (size_t i = 0; i < list.size(); ++i) {
            const engine::RectF& q = list[i]->getBounds();
            if (b.bottom < q.bottom || (b.bottom == q.bottom && q.right < b.right))
                return i;
        }
        return list.size();
    }
};

// Random scenes of sprites that are added, moved and resorted, moved without a resort, resized, removed in
// every way a child leaves, and placed on ties and on positions that are not numbers: the layer keeps the
// order the plain rules give, step by step.
TEST_F(SortLayerTest, KeepsTheOrderOfThePlainRulesOnRandomScenes)
{
    // Negative zero compares equal to 0, so it must tie with sprites at y = 0.
    const float odd[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), -0.0f };
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        // A fixed seed makes each scene repeatable, and the trace above names the one that failed.
        engine::seedRandom(seed);
        Ref<SortLayer> scene = new SortLayer();
        PlainSortModel model;
        // These references keep a sprite alive after it leaves the scene, so that it can be added
        // again later.
        std::vector<Ref<Standee>> sprites;
        for (int32_t i = 0; i < 40; ++i)
            sprites.push_back(new Standee());
        // Positions fall on a coarse grid of 8 by 8 so that ties are frequent. About one placement
        // in fifty gets an odd y instead; x is always an ordinary number.
        const auto place = [&](Standee& sprite) {
            const bool strange = engine::randomInt(0, 49) == 0;
            const float y = strange ? odd[engine::randomInt(0, 3)] : 10.0f * static_cast<float>(engine::randomInt(0, 7));
            sprite.setPositionXY(10.0f * static_cast<float>(engine::randomInt(0, 7)), y);
        };
        for (int32_t step = 0; step < 300; ++step) {
            Standee& sprite = *sprites[static_cast<size_t>(engine::randomInt(0, 39))];
            // The 20 values weight the actions: 5 add, 6 move and resort, 2 move only, 1 resizes,
            // 4 remove, 1 resorts in place, and the last one sometimes clears.
            const int32_t action = engine::randomInt(0, 19);
            if (action < 5) {
                place(sprite);
                // If the sprite is already a child, this amounts to a move without a resort, and
                // both lists must leave it where it was.
                scene->addChild(&sprite);
                model.add(&sprite);
            } else if (action < 11) {
                place(sprite);
                scene->resortChild(&sprite);
                model.resort(&sprite);
            } else if (action < 13) {
                place(sprite);
                // The model is not told of the move, because recalculating bounds, for one sprite
                // or for the whole layer, must not reorder anything.
                if (engine::randomInt(0, 1) == 0)
                    sprite.recalcBounds();
                else
                    scene->recalcBounds();
            } else if (action < 14) {
                // The size may become 0, which gives empty boxes and more ties.
                sprite.width = 10.0f * static_cast<float>(engine::randomInt(0, 3));
                sprite.height = 10.0f * static_cast<float>(engine::randomInt(0, 3));
                sprite.recalcBounds();
            } else if (action < 16) {
                scene->removeChild(&sprite);
                model.remove(&sprite);
            } else if (action < 18) {
                // The flag only matters for a child, as it is the layer's update that takes
                // flagged children out.
                if (scene->hasChild(&sprite)) {
                    sprite.setOwnFlags(Component::Delete);
                    engine::FrameEvent event;
                    scene->update(event);
                    model.remove(&sprite);
                }
            } else if (action < 19) {
                // Nothing is moved now, but earlier moves or resizes without a resort may still
                // change the place.
                scene->resortChild(&sprite);
                // A clear comes up about once in 200 steps, so that scenes have time to fill.
                model.resort(&sprite);
            } else if (engine::randomInt(0, 9) == 0) {
                scene->clear();
                model.list.clear();
            }
            std::vector<Component*> order;
            for (size_t i = 0; i < scene->getChildCount(); ++i)
                order.push_back(scene->getChild(i));
            // Stops at the first difference, since the two lists would stay apart in later steps
            // and hide which action caused it.
            ASSERT_EQ(order, model.list) << "step " << step << " action " << action;
        }
    }
}

} // namespace
