/*
 * Builds and runs a boss monster that takes several bombs to defeat. Its picture is a selector
 * with one group of four images per direction, and the South images are also kept in members so
 * that the death can move them apart. The hurt state blinks the root red, calls takeHit and then
 * either returns to the move state or marks the boss dying and switches to the death state. That
 * state waits, runs its keyframe tracks and calls finish when the longest one ends. Hit count and
 * speed factor live in the boss, so they outlast each hurt state.
 */
#include "game/creatures/GrandMasterZoog.h"

#include <algorithm>

#include "engine/core/App.h"
#include "engine/core/Random.h"
#include "engine/core/StringUtils.h"
#include "engine/ui/SineWobble.h"
#include "game/world/GameScreen.h"

namespace game {

namespace {

// Factory for the class record; the caller takes over the new object.
GridObject* createBoss(Level* owner)
{
    return new GrandMasterZoog(owner);
}

enum class Wobble { None, LeftArm, RightArm, Head };

struct Part {
    const char* file;
    // False leaves the image at its default place, and the position below is not used.
    bool placed;
    engine::Vec2 position;
    Wobble wobble;
};

// The four groups in direction order, each part in drawing order.
const Part kGroups[4][4] = {
    { { "gmzArmLNorth.jpg", true, { -12.0f, -10.0f }, Wobble::LeftArm },
        { "gmzArmRNorth.jpg", true, { 12.0f, -10.0f }, Wobble::RightArm },
        { "gmzHeadNorth.jpg", true, { 0.0f, -23.0f }, Wobble::Head },
        { "gmzBodNorth.jpg", false, { 0.0f, 0.0f }, Wobble::None } },
    { { "gmzBodEast.jpg", false, { 0.0f, 0.0f }, Wobble::None },
        { "gmzArmLEast.jpg", true, { -8.0f, -8.0f }, Wobble::LeftArm },
        { "gmzArmLEast.jpg", true, { 16.0f, -12.0f }, Wobble::RightArm },
        { "gmzHeadEast.jpg", true, { 10.0f, -20.0f }, Wobble::Head } },
    { { "gmzBodSouth.jpg", true, { 0.0f, -6.0f }, Wobble::None },
        { "gmzArmLSouth.jpg", true, { 12.0f, -2.0f }, Wobble::LeftArm },
        { "gmzArmRSouth.jpg", true, { -12.0f, -2.0f }, Wobble::RightArm },
        { "gmzHeadNorth.jpg", true, { 0.0f, -17.0f }, Wobble::Head } },
    { { "gmzBodWest.jpg", false, { 0.0f, 0.0f }, Wobble::None },
        { "gmzArmLWest.jpg", true, { 8.0f, -8.0f }, Wobble::LeftArm },
        { "gmzArmRWest.jpg", true, { -16.0f, -12.0f }, Wobble::RightArm },
        { "gmzHeadWest.jpg", true, { -10.0f, -20.0f }, Wobble::Head } },
};

// Makes a new effect on each call, so no two images share one. The arms differ only in the last
// argument; None gives null, and attachGameView then adds no effect.
engine::ComponentEffect* makeWobble(Wobble wobble)
{
    switch (wobble) {
    case Wobble::LeftArm:
        return new engine::SineWobble(1.1f, 1.0f, 1.5f, 2.0f, 0.0f);
    case Wobble::RightArm:
        return new engine::SineWobble(1.1f, 1.0f, 1.5f, 2.0f, 0.5f);
    case Wobble::Head:
        return new engine::SineWobble(1.1f, 1.0f, 0.0f, 2.0f, 1.0f);
    case Wobble::None:
        break;
    }
    return nullptr;
}

// A picture loaded by its path, centred on its point; without a bitmap when the file is missing.
engine::Ref<engine::Image> imageByPath(const std::string& path)
{
    engine::App* app = engine::getApp();
    // Without an app or the file there is still an image, only with no bitmap. attachGameView
    // relies on this: each group keeps its four children, so the South parts can be fetched by
    // index.
    engine::Bitmap* bitmap = app ? app->getImage(path) : nullptr;
    if (bitmap)
        bitmap->setPivotMode(1);
    engine::Ref<engine::Image> image = new engine::Image(bitmap);
    image->recalcBounds();
    return image;
}

} // namespace

GrandMasterZoog::GrandMasterZoog(Level* owner)
    : SimpleZoog(owner)
{
    // Both ends are equal, so the range has no spread.
    m_data->iceTime = engine::FloatRange { 0.5f, 0.5f };
}

const ClassRecord& GrandMasterZoog::classRecord()
{
    static const ClassRecord record { "GrandMasterZoog", &createBoss, ObjectKind::Monster };
    return record;
}

void GrandMasterZoog::buildStates()
{
    ZoogData& data = *m_data;
    data.moveState = new SimpleZoogMoveState(*this, data);
    data.bombedState = new GrandMasterHurtState(*this, data);
    GenericZoog::buildStates();
}

void GrandMasterZoog::attachGameView(GameScreen* screen)
{
    beginPicture(screen);
    ZoogData& data = *m_data;
    data.trail = makeEffect("gmzTrailFx");
    if (data.trail) {
        data.root->addChild(data.trail.get());
        data.trail->start();
    }
    // Stays empty here: the body parts go into the direction groups instead.
    data.blobs = new engine::Container();
    data.root->addChild(data.blobs.get());
    // Groups are added in the order of kDirections and selected by directionIndex in setDirection,
    // so the two orders have to agree.
    m_directions = new engine::Selector();
    data.root->addChild(m_directions.get());
    for (const Direction direction : kDirections) {
        engine::Ref<engine::Container> group = new engine::Container();
        m_directions->addChild(group.get());
        for (const Part& part : kGroups[directionIndex(direction)]) {
            engine::Ref<engine::Image> image = imageByPath(std::string(kImageFolder) + part.file);
            if (part.placed)
                image->setPosition(part.position);
            if (engine::ComponentEffect* wobble = makeWobble(part.wobble))
                image->addEffect(wobble);
            group->addChild(image.get());
        }
        // The indices follow the South row of kGroups: body, left arm, right arm, head. Reordering
        // that row to change what is drawn in front means changing them too.
        if (direction == Direction::South) {
            m_body = static_cast<engine::Image*>(group->getChild(0));
            m_leftArm = static_cast<engine::Image*>(group->getChild(1));
            m_rightArm = static_cast<engine::Image*>(group->getChild(2));
            m_head = static_cast<engine::Image*>(group->getChild(3));
        }
    }
    data.eyeSelector.reset();
    finishPicture(screen, Direction::None);
}

// Afterwards the part getters return null, which applyTracks checks for, and setDirection finds no
// selector.
void GrandMasterZoog::detachGameView()
{
    GenericZoog::detachGameView();
    m_directions.reset();
    m_head.reset();
    m_leftArm.reset();
    m_rightArm.reset();
    m_body.reset();
}

void GrandMasterZoog::spawn(PlayEvents* controller, GridObject* spawner, bool startPaused)
{
    GenericZoog::spawn(controller, spawner, startPaused);
    playSound("gmzLaugh", 1.0f, 1.0f);
}

void GrandMasterZoog::setDirection(Direction direction)
{
    GenericZoog::setDirection(direction);
    if (m_directions) {
        const Direction group = isHeading(direction) ? direction : Direction::South;
        m_directions->select(directionIndex(group), 0.0f, true);
    }
}

engine::Ref<Mover> GrandMasterZoog::createMover(const MonsterParamSet& params)
{
    engine::Ref<Mover> mover = GenericZoog::createMover(params);
    // The factor divides the time per cell: at 1.2, a mover with 0.6 seconds per cell gets 0.5. A
    // hit does not touch movers made earlier; the new pace comes with the next one created.
    if (mover)
        mover->setSecondsPerCell(mover->getSecondsPerCell() / m_speedFactor);
    return mover;
}

bool GrandMasterZoog::takeHit()
{
    // The first five hits give 1.2, 1.44, 1.73, 2.07 and 2.49; the sixth would give 2.99 and is
    // held at 2.85.
    m_speedFactor = std::min(m_speedFactor * kSpeedStep, kMaxSpeedFactor);
    ++m_hits;
    return m_hits >= kHitsToKill;
}

void GrandMasterHurtState::enter()
{
    // takeHit counts a hit only after the blinking, so getHits still holds the earlier ones: 3
    // blinks for the first hit, 8 for the sixth.
    m_blinksLeft = m_boss.getHits() + 3;
    m_timer = kBlinkHalf;
    m_tinted = false;
    m_boss.playSound(engine::formatChecked("gmzOw%d", { engine::randomInt(1, 2) }), 1.0f, 1.0f);
}

// m_tinted changes even without a root, so the blinks count down and the state ends with no
// picture attached.
void GrandMasterHurtState::setTint(bool on)
{
    m_tinted = on;
    engine::Container* root = m_data.root.get();
    if (!root)
        return;
    root->setColorMode(on ? engine::ColorMode::Additive : engine::ColorMode::None);
    if (on)
        root->setColorRGB(0.8f, 0.0f, 0.0f);
}

// A blink is two half periods, red then plain, and is counted when the red goes off. Three blinks
// take six switches, about 0.6 seconds. The timer is reset, not topped up, so a long frame makes
// one switch and not several.
void GrandMasterHurtState::update(engine::FrameEvent& frame)
{
    m_timer -= frame.elapsed;
    if (m_timer >= 0.0f)
        return;
    m_timer = kBlinkHalf;
    setTint(!m_tinted);
    if (!m_tinted)
        --m_blinksLeft;
    if (m_blinksLeft > 0)
        return;
    if (!m_boss.takeHit()) {
        switchTo(m_data.moveState.get());
        return;
    }
    // Comes before the switch, so isDying is already true when the death state is entered.
    m_boss.startDying();
    switchTo(new GrandMasterDeathState(m_boss, m_data));
}

// Leaving in the middle of a blink would otherwise keep the root red.
void GrandMasterHurtState::exit()
{
    if (m_data.root)
        m_data.root->setColorMode(engine::ColorMode::None);
    m_tinted = false;
}

void GrandMasterDeathState::enter()
{
    m_timer = kWait;
    // The tracks move the South group's parts, so that group must be the one shown.
    m_boss.setDirection(Direction::South);
    // Empties a curve before its first key, so entering again does not add a second set of keys.
    const auto fresh = [](auto& track) {
        track.curve().clear();
        return &track;
    };
    fresh(m_scale)->addKey(0.0f, 1.0f);
    m_scale.addKey(3.0f, 2.0f);
    fresh(m_alpha)->addKey(0.0f, 1.0f);
    m_alpha.addKey(1.5f, 1.0f);
    m_alpha.addKey(3.0f, 0.0f);
    // The first keys of head and arm repeat their positions in the South row of kGroups, so
    // nothing jumps when the tracks start. A change there has to be made here as well.
    fresh(m_headOffset)->addKey(0.0f, engine::Vec2 { 0.0f, -17.0f });
    m_headOffset.addKey(3.0f, engine::Vec2 { 0.0f, -145.0f });
    fresh(m_armOffset)->addKey(0.0f, engine::Vec2 { 12.0f, -2.0f });
    m_armOffset.addKey(3.0f, engine::Vec2 { 120.0f, -12.0f });
    fresh(m_bodyScale)->addKey(0.0f, 1.0f);
    m_bodyScale.addKey(3.0f, 1.2f);
    // The latest key of the five tracks: update takes the end of this one as the end of the death.
    m_bodyScale.addKey(3.3f, 0.0f);
    m_scale.rewind();
    m_alpha.rewind();
    m_headOffset.rewind();
    m_armOffset.rewind();
    m_bodyScale.rewind();
    m_burstDone = false;
    m_boss.playSound("bombExplode", 1.8f, 1.0f);
    m_boss.playSound("bombExplode", 1.8f, 0.5f);
}

void GrandMasterDeathState::applyTracks()
{
    const float scale = m_scale.getValue();
    const float alpha = m_alpha.getValue();
    const engine::Vec2 head = m_headOffset.getValue();
    const engine::Vec2 arm = m_armOffset.getValue();
    const auto place = [scale, alpha](engine::Image* part, const engine::Vec2& at) {
        if (!part)
            return;
        part->setPosition(at);
        part->setAlpha(alpha);
        part->setScale(scale);
    };
    place(m_boss.getHead(), head);
    place(m_boss.getLeftArm(), arm);
    // One track serves both arms: with the left at (120, -12), the right is at (-120, -12).
    place(m_boss.getRightArm(), engine::Vec2 { -arm.x, arm.y });
    if (engine::Image* body = m_boss.getBody())
        body->setScale(m_bodyScale.getValue());
}

// Once below zero the timer stays there, so the tracks advance every frame until finish makes
// isDead true. Two seconds of waiting and 3.3 of tracks make about 5.3 seconds in all.
void GrandMasterDeathState::update(engine::FrameEvent& frame)
{
    const float dt = frame.elapsed;
    m_timer -= dt;
    if (m_timer < 0.0f && !m_boss.isDead()) {
        if (!m_burstDone) {
            if (engine::Ref<engine::ParticleSystem> burst = m_boss.makeEffect("genericZoogZappedFx")) {
                burst->setPosition(m_boss.getPosition());
                m_boss.addToLayer(ScreenLayer::Effects, burst.get());
                // No member keeps the burst, so it has to remove itself when it ends.
                burst->setDeleteWhenDone(true);
                burst->start();
            }
            m_boss.playSound("gmzDeath", 1.0f, 1.0f);
            // Set even when the theme has no such effect, so the death sound plays once.
            m_burstDone = true;
        }
        m_scale.advance(dt);
        m_alpha.advance(dt);
        m_headOffset.advance(dt);
        m_armOffset.advance(dt);
        m_bodyScale.advance(dt);
        applyTracks();
        if (m_bodyScale.isFinished()) {
            if (m_data.trail)
                m_data.trail->stop();
            m_boss.finish();
        }
    }
    if (m_data.root)
        if (GameScreen* screen = m_boss.getScreen())
            screen->resortSprite(m_data.root.get());
}

// Also covers a state left before the body track has ended, when finish was not called.
void GrandMasterDeathState::exit()
{
    m_boss.setDead();
}

} // namespace game
