/*
 * Runs a letter through three states: appearing, floating, and flying off once the hero touches
 * it. spawnAt places the letter and sets the first state; from then on update and onHeroTouch pass
 * frames and touches to the state holder, and the states replace one another through it. They
 * share the letter's view and shape, move both through setPosition, and end the letter with
 * setDead when its time is up or its flight is done. The states check for a missing view, so their
 * timing runs without one too.
 */
#include "game/world/LetterPickup.h"

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/graphics/RenderContext.h"
#include "engine/graphics/Surface.h"
#include "engine/ui/KeyframeCurve.h"
#include "engine/ui/SineWobble.h"
#include "game/world/GameScreen.h"
#include "game/world/Level.h"
#include "game/world/MazeWalker.h"
#include "game/world/PickupFlight.h"
#include "game/world/PlayEvents.h"

namespace game {

namespace {

GridObject* createLetter(Level* owner)
{
    return new LetterPickup(owner);
}

class LetterState : public PickupState {
public:
    explicit LetterState(LetterPickup& letter)
        : m_letter(letter)
    {
    }

protected:
    engine::Container* view() const { return m_letter.getView(); }

    // A plain reference, since the letter's own m_states holds the state; a counted one would have
    // the letter keep itself alive.
    LetterPickup& m_letter;
};

class LetterCollectState : public LetterState {
public:
    using LetterState::LetterState;
    const char* getName() const override { return "LetterCollectState"; }

    void enter() override
    {
        // The start comes from the shape, which setPosition keeps current even when no view is
        // attached.
        m_flight.start(m_letter.getShape()->getPosition(), engine::Vec2 { 600.0f, 310.0f }, 1.0f);
        m_flight.addScaleKey(0.0f, 1.0f);
        m_flight.addScaleKey(0.25f, 1.5f);
        m_flight.addScaleKey(1.0f, 0.75f);
        engine::Container* root = view();
        GameScreen* screen = m_letter.getScreen();
        if (root && screen) {
            // Out of the y-sorted layer first: a component that kept its old parent would be drawn twice.
            const engine::Ref<engine::Container> keep = root;
            if (engine::Container* parent = root->getParent())
                parent->removeChild(root);
            screen->addToLayer(ScreenLayer::Overlay, root);
        }
        // Only the letter itself flies off; the bubble image stays in the container but is no
        // longer shown.
        if (engine::Image* bubble = m_letter.getBubbleImage())
            bubble->setVisible(false);
    }

    void update(engine::FrameEvent& event) override
    {
        engine::Vec2 position;
        float scale = 1.0f;
        const bool done = m_flight.advance(event.elapsed, position, scale);
        m_letter.setPosition(position);
        if (engine::Container* root = view())
            root->setScaleXY(scale, scale);
        if (done)
            m_letter.setDead();
    }

private:
    PickupFlight m_flight;
};

class LetterFloatState : public LetterState {
public:
    using LetterState::LetterState;
    const char* getName() const override { return "LetterFloatState"; }

    void enter() override
    {
        if (engine::Container* root = view())
            root->addEffect(new engine::SineWobble(
                engine::randomFloat(2.0f, 4.0f), engine::randomFloat(2.0f, 4.0f), 3.0f, 3.0f, 0.0f));
        // Without an owner or a maze there is no mover: the letter then stays where it spawned,
        // but still ages and can still be touched.
        Maze* maze = m_letter.getOwner() ? m_letter.getOwner()->getMaze() : nullptr;
        if (maze)
            m_mover = makeWanderer(*maze);
        if (m_mover) {
            m_mover->placeAt(m_letter.getCell());
            auto* controller = m_letter.getPlayEvents();
            // Speed is in cells per second and the mover wants the inverse: a speed of 2 gives 0.5
            // seconds per cell. With no play running the letter takes one second per cell.
            m_mover->setSecondsPerCell(1.0f / (controller ? controller->getSpeed() : 1.0f));
        }
        m_life = 14.0f;
        m_blink = 0.15f;
    }

    void update(engine::FrameEvent& event) override
    {
        // The mover decides the path; the letter copies its position and cell each frame, so the
        // shape the hero meets travels with the picture.
        if (m_mover) {
            m_mover->update(event);
            m_letter.setPosition(m_mover->getPosition());
            m_letter.storeCell(m_mover->getCell());
        }
        m_life -= event.elapsed;
        // Of the 14 seconds the last 3 blink, so the warning begins after 11. m_blink does not run
        // before that, which puts the first toggle about 0.15 seconds into the warning.
        if (m_life < 3.0f) {
            m_blink -= event.elapsed;
            if (m_blink < 0.0f) {
                if (engine::Container* root = view()) {
                    root->setColorRGB(0.5f, 0.5f, 0.5f);
                    // The container's own color mode serves as the blink flag: None becomes
                    // Additive with the grey set above, and anything else goes back to None.
                    const bool lit = root->getColorMode() != engine::ColorMode::None;
                    root->setColorMode(lit ? engine::ColorMode::None : engine::ColorMode::Additive);
                }
                // The timer restarts from the full interval and drops any overshoot, so a long
                // frame causes one toggle, not several.
                m_blink = 0.15f;
            }
        }
        if (m_life < 0.0f)
            m_letter.setDead();
    }

    // The controller is told while the letter is still in this state. The switch comes last
    // because it replaces this state, so nothing here may use its members afterwards.
    void handle(HeroWimbit*) override
    {
        if (auto* controller = m_letter.getPlayEvents())
            controller->onLetterPickup(&m_letter);
        m_letter.states().setState(new LetterCollectState(m_letter));
    }

    float getLifeLeft() const { return m_life; }

private:
    engine::Ref<MazeWalker> m_mover;
    float m_life = 14.0f;
    float m_blink = 0.15f;
};

// The pop-in: the letter shrinks from double size to 0.9 in 0.3 seconds while it fades in over
// 0.4. Floating starts when both tracks have finished, so the fade sets the length.
class LetterAppearState : public LetterState {
public:
    using LetterState::LetterState;
    const char* getName() const override { return "LetterAppearState"; }

    void enter() override
    {
        m_scale.addKey(0.0f, 2.0f);
        m_scale.addKey(0.3f, 0.9f);
        m_alpha.addKey(0.0f, 0.0f);
        m_alpha.addKey(0.4f, 1.0f);
        m_scale.rewind();
        m_alpha.rewind();
        // Hides the letter until the first update, since spawnAt has already made the view visible
        // at whatever alpha it had.
        if (engine::Container* root = view())
            root->setAlpha(0.0f);
    }

    void update(engine::FrameEvent& event) override
    {
        m_scale.advance(event.elapsed);
        m_alpha.advance(event.elapsed);
        if (engine::Container* root = view()) {
            const float scale = m_scale.getValue();
            root->setScaleXY(scale, scale);
            root->setAlpha(m_alpha.getValue());
        }
        if (m_scale.isFinished() && m_alpha.isFinished())
            m_letter.states().setState(new LetterFloatState(m_letter));
    }

private:
    engine::FloatKeyframeTrack m_scale;
    engine::FloatKeyframeTrack m_alpha;
};

} // namespace

LetterPickup::LetterPickup(Level* owner)
    : Device(owner)
{
    // The shape is made here and not with the view, so setPosition can use it without a check
    // whether or not a view is attached.
    m_shape = new CircleShape(15.0f);
}

LetterPickup::~LetterPickup() = default;

const ClassRecord& LetterPickup::classRecord()
{
    // Built on the first call and shared by all later ones, so every letter answers with the same
    // record.
    static const ClassRecord record { "LetterPickup", &createLetter, ObjectKind::Device };
    return record;
}

void LetterPickup::update(engine::FrameEvent& event)
{
    m_states.update(event);
}

void LetterPickup::onHeroTouch(HeroWimbit* hero)
{
    m_states.handle(hero);
}

void LetterPickup::setPosition(const engine::Vec2& point)
{
    if (m_view)
        m_view->setPosition(point);
    m_shape->setPosition(point);
    // Only the sorted layer depends on position for its drawing order. The editor's view sits in
    // another layer, and a collected letter has moved to the overlay, so both skip the resort.
    if (m_view && m_screen && m_view->getParent() == m_screen->getLayer(ScreenLayer::Sorted))
        m_screen->resortSprite(m_view.get());
}

void LetterPickup::setLevel(Level* level)
{
    Device::setLevel(level);
    if (m_view)
        m_view->setVisible(false);
}

void LetterPickup::spawnAt(const engine::Point& cell)
{
    // The cell has to be set before the states start, because the float state later places its
    // mover at getCell().
    setCell(cell);
    if (m_view)
        m_view->setVisible(true);
    m_states.setState(new LetterAppearState(*this));
}

engine::Ref<engine::Bitmap> LetterPickup::drawLetter() const
{
    engine::App* app = engine::getApp();
    const Maze* maze = m_owner ? m_owner->getMaze() : nullptr;
    const int32_t size = maze ? maze->getCellSize() : 0;
    // Covers a missing owner and a missing maze as well, since both leave size at 0. Past this
    // point m_owner is therefore not null.
    if (!app || size <= 0)
        return nullptr;
    engine::Ref<engine::Bitmap> bitmap = app->createImage(size, size);
    if (!bitmap)
        return nullptr;
    bitmap->fill(engine::Color(1.0f, 1.0f, 1.0f, 0.0f));
    bitmap->setPivotMode(1);
    bitmap->setAlphaType(0, 255);
    Theme* theme = m_owner->getTheme();
    engine::Font* font = theme ? theme->getFont("bigHeaderFont") : nullptr;
    auto* surface = dynamic_cast<engine::Surface*>(bitmap.get());
    if (engine::Ref<engine::RenderContext> context = surface ? app->createGraphics(surface) : nullptr) {
        context->setFont(font);
        context->setTextAlignX(1);
        context->setTextAlignY(1);
        // Moves the origin to the middle of the cell, 3 pixels to the right: a cell size of 60
        // gives (33, 30).
        context->translate(size / 2.0f + 3.0f, size / 2.0f);
        context->setSmoothing(1);
        context->setAlpha(1.0f);
        context->setColorMode(engine::ColorMode::Multiply);
        context->setColorRGBA(1.0f, 0.0f, 0.0f, 1.0f);
        context->setScale(0.8f, 0.65f);
        // Without the font the bitmap is still returned, fully transparent, and the letter appears
        // as an empty bubble.
        if (font)
            context->drawChar(m_letter);
    }
    bitmap->setAlphaType(2, 255);
    return bitmap;
}

void LetterPickup::buildView(GameScreen* screen, ScreenLayer layer)
{
    // Drops the view of an earlier attach first, so attaching twice does not leave the old
    // container in its layer.
    detachGameView();
    m_view = new engine::Container();
    engine::Ref<engine::Bitmap> letter = drawLetter();
    m_letterImage = new engine::Image(letter.get());
    Theme* creatures = m_owner ? m_owner->getCreatureTheme() : nullptr;
    m_bubbleImage = new engine::Image(creatures ? creatures->getImage("bubbleCage") : nullptr);
    m_bubbleContainer = new engine::Container();
    getView()->addChild(m_bubbleContainer.get());
    m_bubbleContainer->addChild(m_letterImage.get());
    m_bubbleContainer->addChild(m_bubbleImage.get());
    m_view->setPosition(m_shape->getPosition());
    if (screen)
        screen->addToLayer(layer, m_view.get());
    // A built view stays hidden until spawnAt shows it.
    m_view->setVisible(false);
}

void LetterPickup::attachGameView(GameScreen* screen)
{
    buildView(screen, ScreenLayer::Sorted);
    // This scale lasts until the appear state's first update, which sets its own.
    m_view->setScale(0.75f);
    GridObject::attachGameView(screen);
}

void LetterPickup::attachEditorView(GameScreen* screen)
{
    buildView(screen, ScreenLayer::Above);
    GridObject::attachEditorView(screen);
}

void LetterPickup::detachGameView()
{
    // buildView also calls this before the first view exists, so the root may be null.
    if (engine::Container* root = getView())
        root->removeAllChildren();
    detachView();
    m_bubbleContainer.reset();
    m_bubbleImage.reset();
    m_letterImage.reset();
}

} // namespace game
