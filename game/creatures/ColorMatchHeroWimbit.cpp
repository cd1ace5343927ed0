/*
 * Builds a hero's view from one theme picture recoloured four times. Attaching the view makes a
 * selector with one child per row of the shift table, and the colour number picks the child to
 * show. Each copy is drawn into a new bitmap and then filtered pixel by pixel, so the shared
 * source keeps its own pixels. The colour is kept apart from the view and may be set before a view
 * exists.
 */
#include "game/creatures/ColorMatchHeroWimbit.h"

#include "engine/core/App.h"
#include "engine/graphics/RenderContext.h"
#include "engine/graphics/Surface.h"
#include "engine/ui/Container.h"
#include "engine/ui/HsvShiftFilter.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/Theme.h"

namespace game {

namespace {

GridObject* createColorMatchHero(Level* owner)
{
    return new ColorMatchHeroWimbit(owner);
}

// The hue and saturation parts of a shift; recolour() passes 0 for the third part.
struct ColourShift {
    float hue;
    float saturation;
};

// Child index = colour number: Green, Blue, Purple, Yellow.
constexpr ColourShift kShifts[] = {
    { 120.0f, -0.15f },
    { -120.0f, 0.48f },
    { -72.0f, 0.55f },
    { 60.0f, 0.50f },
};

// Draws the source as it is, alpha included, then gives it back the alpha it is drawn with elsewhere:
// the creature theme shares the picture with every other user.
class PlainCopy {
public:
    explicit PlainCopy(engine::Bitmap& source)
        : m_source(source)
        , m_type(source.getAlphaType())
    {
        // Only a Surface can tell its threshold; for other bitmaps 255 is what gets restored.
        if (auto* surface = dynamic_cast<engine::Surface*>(&source))
            m_threshold = surface->getAlphaThreshold();
        m_source.setAlphaType(engine::kAlphaNone, 255);
    }
    // Restoring in the destructor also covers the early return in recolour() when no context can
    // be made.
    ~PlainCopy() { m_source.setAlphaType(m_type, m_threshold); }
    PlainCopy(const PlainCopy&) = delete;
    PlainCopy& operator=(const PlainCopy&) = delete;

private:
    engine::Bitmap& m_source;
    int32_t m_type;
    uint8_t m_threshold = 255;
};

} // namespace

ColorMatchHeroWimbit::ColorMatchHeroWimbit(Level* owner)
    : HeroWimbit(owner)
{
}

ColorMatchHeroWimbit::~ColorMatchHeroWimbit() = default;

const ClassRecord& ColorMatchHeroWimbit::classRecord()
{
    static const ClassRecord record { "ColorMatchHeroWimbit", &createColorMatchHero, ObjectKind::Hero };
    return record;
}

void ColorMatchHeroWimbit::setColor(FollowerColor color)
{
    m_color = color;
    // Without a view only the number is stored, and attachGameView() selects the matching child
    // later.
    if (m_colorImages)
        m_colorImages->select(followerColorIndex(color), 0.0f, false);
}

// Returns null when there is no app, the new image is not a Surface or no context can be made; the
// caller then gives up the whole set.
engine::Ref<engine::Bitmap> ColorMatchHeroWimbit::recolour(
    engine::Bitmap& source, float hueShift, float saturationShift) const
{
    engine::App* app = engine::getApp();
    engine::Ref<engine::Bitmap> bitmap = app ? app->createImage(source.getWidth(), source.getHeight()) : nullptr;
    auto* surface = dynamic_cast<engine::Surface*>(bitmap.get());
    if (!surface)
        return nullptr;
    // Starting from full transparency keeps the pixels that the source leaves uncovered invisible.
    bitmap->fill(engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
    // The pivot serves twice: as the point the source is drawn at, and as the pivot of the copy,
    // so that the copy sits on the hero's position as the source would.
    const engine::Point pivot = source.getPivot();
    {
        // The block ends the drawing context and gives the source its alpha back before the filter
        // touches the copy.
        const PlainCopy plain(source);
        engine::Ref<engine::RenderContext> context = app->createGraphics(surface);
        if (!context)
            return nullptr;
        context->drawImageAt(&source, static_cast<float>(pivot.x), static_cast<float>(pivot.y));
    }
    engine::Ref<engine::HsvShiftFilter> filter = new engine::HsvShiftFilter();
    filter->setShift(hueShift, saturationShift, 0.0f);
    bitmap->forEachPixel(*filter);
    bitmap->setPivot(pivot.x, pivot.y);
    bitmap->setAlphaType(engine::kAlphaBlend, 255);
    return bitmap;
}

void ColorMatchHeroWimbit::attachGameView(GameScreen* screen)
{
    // An existing view is taken down first, so attaching twice doesn't leave the old picture
    // behind.
    if (getImage())
        detachGameView();
    engine::Ref<engine::Container> picture = new engine::Container();
    setPicture(picture.get());
    m_colorImages = new engine::Selector();
    picture->addChild(m_colorImages.get());
    Theme* creatures = m_owner ? m_owner->getCreatureTheme() : nullptr;
    engine::Bitmap* source = creatures ? creatures->getImage(kSourcePicture) : nullptr;
    if (!source) {
        if (engine::App* app = engine::getApp())
            app->log("ColorMatchHeroWimbit::attachGameView: the creature theme has no %s picture\n", kSourcePicture);
    } else {
        // Children are added in table order, which is what lets followerColorIndex() serve as the
        // child index; reordering the rows would show the wrong colours.
        for (const ColourShift& shift : kShifts) {
            engine::Ref<engine::Bitmap> coloured = recolour(*source, shift.hue, shift.saturation);
            if (!coloured) {
                // A colour without its picture would shift every later colour onto the wrong child.
                m_colorImages->removeAllChildren();
                m_variantImage.reset();
                break;
            }
            // The field is overwritten on each pass and ends up holding the last picture made; the
            // selector holds them all.
            m_variantImage = new engine::Image(coloured.get());
            m_colorImages->addChild(m_variantImage.get());
        }
    }
    m_colorImages->select(followerColorIndex(m_color), 0.0f, false);
    picture->setPosition(getPosition());
    if (screen)
        screen->addToLayer(ScreenLayer::SortHost, picture.get());
    // Calls GridObject directly and passes over HeroWimbit's own version, since the picture has
    // already been built here.
    GridObject::attachGameView(screen);
}

void ColorMatchHeroWimbit::detachGameView()
{
    // The base takes its view down while the selector still exists; only then are the references
    // held here dropped.
    HeroWimbit::detachGameView();
    m_variantImage.reset();
    m_colorImages.reset();
}

} // namespace game
