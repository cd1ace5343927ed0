/*
 * Simulates particles that are built ahead and reused. A system holds one stream per definition
 * and starts, stops and updates them together. configure fills a stream's pool; from then on the
 * stream adds idle particles as children and removes them when their life is spent, while the
 * pool's references keep them alive in between. In each update a stream first drops the dead, then
 * emits, then lets the container move what is left. A system needs its definition set before
 * start, since start only acts on the streams that exist.
 */
#include "engine/ui/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Exception.h"
#include "engine/core/Random.h"
#include "engine/graphics/RenderContext.h"
#include "engine/ui/AnimImage.h"
#include "engine/ui/CellPool.h"
#include "engine/ui/Image.h"
#include "engine/ui/SineWobble.h"

namespace engine {

namespace {

// The number of random picks one emission may make before it is given up. With half the pool idle,
// all 25 miss about once in 33 million emissions.
constexpr int32_t kEmitPicks = 25;

Vec2 direction(const Vec2& v)
{
    Vec2 d = v;
    d.normalize();
    return d;
}

// The share of a life already spent; a life of 0 (or less) is over at once instead of dividing by it.
float lifeFraction(float lifetime, float remaining)
{
    if (!(lifetime > 0.0f))
        return 1.0f;
    return (lifetime - remaining) / lifetime;
}

double wantedParticles(const ParticleStreamParams& definition)
{
    // Half as many again as can be alive at the longest life, plus one, so that random picks tend
    // to find an idle particle. A life of 2 seconds at 40 a second gives 80 * 1.5 + 1 = 121.
    return static_cast<double>(definition.lifetime.max) * definition.emissionRate * 1.5 + 1.0;
}

bool pastTheCap(double wanted)
{
    // NaN fails the comparison, so it is tested by itself and counts as past the cap; poolSize
    // then never casts it to an integer.
    return wanted > static_cast<double>(ParticleStream::kMaxPoolSize) || std::isnan(wanted);
}

// A pool's pictures, built in cells kept for the next pool; they draw as the plain ones do.
class StillPicture final : public Image {
public:
    using Image::Image;
    // The cells are exactly the size of this class; as the class is final, no larger derived
    // object can ask for one.
    static void* operator new(size_t bytes) { return ParticleStream::stillPictureCells().take(bytes); }
    static void operator delete(void* cell) noexcept { ParticleStream::stillPictureCells().give(cell); }
};

class FlipBook final : public AnimImage {
public:
    static CellPool& cells()
    {
        static CellPool* pool = new CellPool(sizeof(FlipBook));
        return *pool;
    }
    static void* operator new(size_t bytes) { return cells().take(bytes); }
    static void operator delete(void* cell) noexcept { cells().give(cell); }
};

} // namespace

Particle::~Particle() = default;

void* Particle::operator new(size_t bytes)
{
    return ParticleStream::particleCells().take(bytes);
}

void Particle::operator delete(void* cell) noexcept
{
    ParticleStream::particleCells().give(cell);
}

Component* Particle::parentComponent() const
{
    // The component is asked for through the emitter each time, not stored, so one that has gone
    // since the emission yields null.
    return m_hasParentComponent && m_emitter ? m_emitter->getParentComponent() : nullptr;
}

void Particle::applyRenderState(RenderContext& context)
{
    Component::applyRenderState(context);
    if (m_groupRelative)
        return;
    // A particle that is not group-relative must not move along with its stream, so the
    // translation built up so far is taken out again. With a translation of (30, 0), a position of
    // (100, 0) and no parent component, the shift is (70, 0).
    const Vec2 t = context.getTranslation();
    Vec2 shift = m_position - t;
    if (Component* parent = parentComponent())
        shift += parent->getAbsolutePosition();
    context.translate(shift.x, shift.y);
}

void Particle::update(FrameEvent& event)
{
    const float dt = event.elapsed;
    m_remainingLife -= dt;
    // The acceleration acts along the current heading, so it changes the speed without turning the
    // particle; the external force and the attractor can turn it.
    Vec2 push = direction(m_velocity);
    push *= m_acceleration * dt;
    m_velocity += push;
    m_velocity += Vec2(m_externalForce.x * dt, m_externalForce.y * dt);
    if (m_attractorOn && m_emitter) {
        const ParticleStreamParams& params = m_emitter->getParams();
        // The attractor point is relative to the stream. So is the position of a group-relative
        // particle; for the others the stream's absolute position has to be added.
        Vec2 target = params.attractorPoint;
        if (!m_groupRelative)
            target += m_emitter->getAbsolutePosition();
        Vec2 pull = direction(target - m_position);
        pull *= params.attractorAcceleration * dt;
        m_velocity += pull;
    }
    setPositionXY(m_position.x + m_velocity.x * dt, m_position.y + m_velocity.y * dt);
    const float f = lifeFraction(m_lifetime, m_remainingLife);
    // In its last update a particle's remaining life can fall below 0, which puts the fraction
    // above 1. The limits here and on the opacity stop that overshoot from giving a negative scale
    // or an opacity outside 0..1.
    const float scale = std::max(0.0f, m_startScale + (m_endScale - m_startScale) * f);
    setScaleXY(scale, scale);
    setAlpha(std::clamp(m_startOpacity + (m_endOpacity - m_startOpacity) * f, 0.0f, 1.0f));
    Container::update(event);
}

// The pools live as long as the process: particles still held by statics may die after main.
CellPool& ParticleStream::particleCells()
{
    static CellPool* pool = new CellPool(sizeof(Particle));
    return *pool;
}

CellPool& ParticleStream::stillPictureCells()
{
    static CellPool* pool = new CellPool(sizeof(StillPicture));
    return *pool;
}

void ParticleStream::reserveCells(size_t particles)
{
    // A still particle takes one cell from each of these two pools.
    particleCells().reserve(particles);
    stillPictureCells().reserve(particles);
}

int32_t ParticleStream::poolSize(const ParticleStreamParams& definition)
{
    const double wanted = wantedParticles(definition);
    if (pastTheCap(wanted))
        return kMaxPoolSize;
    // The value is within the cap here, so the cast cannot overflow. A negative rate or life ends
    // as an empty pool, from which nothing is emitted.
    return wanted > 0.0 ? static_cast<int32_t>(wanted) : 0;
}

ParticleStream::ParticleStream()
{
    // Both timers count as set only above 0, so -1 turns them off.
    m_params.autoStopTime = -1.0f;
    m_params.startDelay = -1.0f;
    setOwnFlags(Update);
}

ParticleStream::~ParticleStream()
{
    // The emitted particles are detached while the pool still holds them; members are released
    // only after this body.
    removeAllChildren();
}

void ParticleStream::recalcBounds()
{
    m_bounds.set(0.0f, 0.0f, 0.0f, 0.0f);
    // The component's own flag goes whatever the children hold: nobody unites their bounds.
    Component::removeFlags(BoundsDirty);
}

void ParticleStream::setParent(const std::string& name)
{
    if (name.empty())
        return;
    if (Component* old = getParentComponent())
        m_parentWatch.disconnectOne(old);
    App* app = getApp();
    m_parentComponent = app ? app->findComponent(name) : nullptr;
    // The connection serves as a watch on the component's life: getParentComponent takes an empty
    // watch to mean that the component has gone, and then does not hand out the stored pointer.
    if (m_parentComponent)
        m_parentWatch.connect(m_parentComponent, &Component::clearEffects);
}

Component* ParticleStream::getParentComponent() const
{
    return m_parentWatch.empty() ? nullptr : m_parentComponent;
}

void ParticleStream::setParams(const ParticleStreamParams& params)
{
    m_params = params;
    m_smoothing = params.filtered ? 1 : 0;
}

bool ParticleStream::configure(const ParticleStreamDef& definition)
{
    App* app = getApp();
    // An animated stream finds its frames by path, so only a still one needs images here. The
    // check also keeps the modulo below from dividing by zero.
    if (!definition.animated && definition.frames.empty()) {
        if (app)
            app->log("Particle stream %s has no images; it is left out\n", definition.resourcePath.c_str());
        return false;
    }
    const int32_t size = poolSize(definition);
    if (app && pastTheCap(wantedParticles(definition)))
        app->log("Particle stream %s wants more than %d particles\n", definition.resourcePath.c_str(),
            kMaxPoolSize);
    // Each picture is looked up once here, not once for every particle that shows it.
    std::vector<Ref<Bitmap>> sequence;
    if (definition.animated)
        sequence = AnimImage::findFrames(definition.resourcePath, "", 0);
    m_pool.clear();
    m_pool.reserve(static_cast<size_t>(size));
    for (size_t i = 0; i < static_cast<size_t>(size); ++i) {
        Ref<Particle> particle = new Particle;
        if (definition.animated) {
            AnimImage* anim = new FlipBook;
            anim->addFrames(sequence);
            anim->setLooping(true);
            anim->setFrameRate(definition.animationRate);
            anim->play();
            particle->addChild(anim);
        } else {
            // Images are dealt out in turn: with 3 frames, particles 0, 3 and 6 show the first.
            // Which image appears next is left to the random pick in emitParticle.
            particle->addChild(new StillPicture(definition.frames[i % definition.frames.size()].get()));
        }
        particle->setSmoothType(m_smoothing);
        m_pool.push_back(particle);
    }
    return true;
}

void ParticleStream::start()
{
    if (m_params.autoStopTime > 0.0f)
        m_autoStopCountdown = m_params.autoStopTime;
    // With a delay, update counts it down and switches emission on.
    if (m_params.startDelay > 0.0f)
        m_startDelayCountdown = m_params.startDelay;
    else
        m_emitting = true;
}

bool ParticleStream::isDone() const
{
    // The delay test keeps a stream that is still waiting to emit from passing as finished.
    return !m_emitting && m_startDelayCountdown <= 0.0f && m_children.empty();
}

void ParticleStream::killParticles()
{
    removeAllChildren();
    // Emission makes each particle visible again when it is reused.
    for (const Ref<Particle>& particle : m_pool)
        particle->setVisible(false);
}

void ParticleStream::emitParticle(const Vec2& origin)
{
    if (m_pool.empty())
        return;
    Particle* particle = nullptr;
    const int32_t last = static_cast<int32_t>(m_pool.size()) - 1;
    for (int32_t pick = 0; pick < kEmitPicks && !particle; ++pick) {
        Particle* candidate = m_pool[static_cast<size_t>(randomInt(0, last))].get();
        if (candidate->isIdle())
            particle = candidate;
    }
    if (!particle)
        return;
    const ParticleStreamParams& p = m_params;
    particle->m_emitter = this;
    particle->m_attractorOn = p.attractorOn;
    particle->m_acceleration = p.acceleration.random();
    float px = p.positionX.random();
    float py = p.positionY.random();
    particle->m_hasParentComponent = false;
    if (!p.groupRelative) {
        px += origin.x;
        py += origin.y;
        // The position is stored relative to the parent component, and applyRenderState adds the
        // component's current position back, so the particle follows it. Emitted at x 300 with the
        // parent at 250, it stores 50; once the parent is at 260 it is drawn at 310.
        if (Component* parent = getParentComponent()) {
            px -= parent->getAbsolutePosition().x;
            py -= parent->getAbsolutePosition().y;
            particle->m_hasParentComponent = true;
        }
    }
    particle->m_groupRelative = p.groupRelative;
    particle->setPositionXY(px, py);
    particle->m_startScale = p.startScale.random();
    // A constant scale copies the start value, since a second random draw could differ.
    particle->m_endScale = p.constantScale ? particle->m_startScale : p.endScale.random();
    particle->m_lifetime = particle->m_remainingLife = p.lifetime.random();
    const float vx = p.velocityX.random();
    const float vy = p.velocityY.random();
    const Vec2 velocity(vx, vy);
    const float angle = p.direction.random();
    const float c = std::cos(angle), s = std::sin(angle);
    // Rotates the drawn velocity by the angle in radians: (10, 0) turned by half of pi becomes (0,
    // 10).
    particle->m_velocity.set(c * velocity.x - s * velocity.y, s * velocity.x + c * velocity.y);
    particle->m_startOpacity = p.startOpacity.random();
    particle->m_endOpacity = p.constantOpacity ? particle->m_startOpacity : p.endOpacity.random();
    const float ax = p.jitterXAmplitude.random();
    const float ay = p.jitterYAmplitude.random();
    if (ax != 0.0f || ay != 0.0f) {
        // A reused particle may still carry the wobble of an earlier life, which would add to the
        // new one.
        particle->clearEffects();
        const float periodX = p.jitterXPeriod.random();
        const float periodY = p.jitterYPeriod.random();
        particle->addEffect(new SineWobble(periodX, periodY, ax, ay, 0.0f));
    }
    particle->setVisible(true);
    particle->m_externalForce = p.externalForce;
    addChild(particle);
}

void ParticleStream::update(FrameEvent& event)
{
    const float dt = event.elapsed;
    std::vector<Component*> kept;
    kept.reserve(m_children.size());
    std::vector<Component*> dead;
    for (Component* child : m_children) {
        auto* particle = dynamic_cast<Particle*>(child);
        if (particle && particle->m_remainingLife < 0.0f)
            dead.push_back(child);
        else
            kept.push_back(child);
    }
    if (!dead.empty()) {
        // The dead leave the child list in one swap, before they are told, so the callbacks
        // already see the list without them. The flags are then recomputed once for all.
        m_children.swap(kept);
        for (Component* child : dead) {
            onChildRemoved(child);
            child->clearParent(this);
        }
        recomputeFlags();
    }
    // A countdown that lands exactly on 0 has run out as surely as one that passes it.
    if (m_params.startDelay > 0.0f && m_startDelayCountdown > 0.0f) {
        m_startDelayCountdown -= dt;
        if (m_startDelayCountdown <= 0.0f)
            m_emitting = true;
    }
    if (m_emitting) {
        if (m_params.autoStopTime > 0.0f) {
            // This runs only while emitting, so a start delay does not use up the time. The frame
            // in which it runs out still emits its share below.
            m_autoStopCountdown -= dt;
            if (m_autoStopCountdown < 0.0f)
                m_emitting = false;
        }
        // Fractions of a particle carry over: 25 a second at 0.016 seconds owes 0.4 a frame, so
        // the third frame emits one and keeps 0.2.
        float owed = m_params.emissionRate * dt + m_emissionCarry;
        // A NaN left in the carry would fail the loop test in every later frame and end emission
        // for good.
        if (!std::isfinite(owed))
            owed = 0.0f;
        const Vec2 origin = event.origin + m_position;
        // No update can place more particles than the pool holds; a larger debt beyond that is lost like
        // any emission that finds no idle particle.
        size_t attempts = m_pool.size() + 64;
        while (owed >= 1.0f) {
            // A limit of 0 means no limit, while a negative one allows no particles. On this break
            // the debt stays in the carry.
            if (m_params.maxParticles != 0
                && m_children.size() >= static_cast<size_t>(std::max(m_params.maxParticles, 0)))
                break;
            if (attempts-- == 0) {
                owed -= std::floor(owed);
                break;
            }
            emitParticle(origin);
            owed -= 1.0f;
        }
        m_emissionCarry = owed;
    }
    Container::update(event);
}

ParticleSystem::~ParticleSystem() = default;

size_t ParticleSystem::poolParticles(const ParticleSystemDef& definition)
{
    size_t particles = 0;
    // An upper bound for what configure builds: both use poolSize, but a still stream without
    // images gets no pool.
    for (const Ref<ParticleStreamDef>& stream : definition.streams)
        particles += static_cast<size_t>(ParticleStream::poolSize(*stream));
    return particles;
}

void ParticleSystem::recalcBounds()
{
    m_bounds.set(0.0f, 0.0f, 0.0f, 0.0f);
    // The component's own flag goes whatever the children hold: nobody unites their bounds.
    Component::removeFlags(BoundsDirty);
}

ParticleStream* ParticleSystem::getStream(size_t index) const
{
    // Null for a child that is not a stream, hence the tests in the loops below.
    return dynamic_cast<ParticleStream*>(getChild(index));
}

// On a read failure the previous streams stay in place, because only setDefinition removes them;
// the name has changed by then.
bool ParticleSystem::load(const std::string& path)
{
    setName(path);
    App* app = getApp();
    if (!app)
        return false;
    ParticleDefHandler handler;
    try {
        app->parseXmlFile(path, &handler);
    } catch (const std::exception& e) {
        app->log("Particle definition %s could not be read: %s\n", path.c_str(), e.what());
        return false;
    }
    Ref<ParticleSystemDef> definition = handler.getDefinition();
    if (!definition) {
        app->log("Particle definition %s holds no particleSystem\n", path.c_str());
        return false;
    }
    // The images have to be loaded first, as configure turns down a still stream whose frames are
    // empty.
    definition->loadImages();
    return setDefinition(*definition);
}

bool ParticleSystem::setDefinition(const ParticleSystemDef& definition)
{
    removeAllChildren();
    m_autoStopTime = definition.autoStopTime;
    m_warmUpTime = definition.warmUpTime;
    bool complete = true;
    for (const Ref<ParticleStreamDef>& stream : definition.streams) {
        // A stream that fails is left out and the rest stay usable, so false does not mean an
        // empty system.
        if (!addStream(*stream))
            complete = false;
    }
    return complete;
}

bool ParticleSystem::addStream(const ParticleStreamDef& definition)
{
    Ref<ParticleStream> stream = new ParticleStream;
    addChild(stream.get());
    stream->setParent(definition.parentName);
    // This comes before configure, which passes the smoothing set here on to each pooled particle.
    stream->setParams(definition);
    if (!stream->configure(definition)) {
        removeChild(stream.get());
        return false;
    }
    return true;
}

void ParticleSystem::start()
{
    // Only a start from the stopped state clears old particles; starting a running system again
    // keeps them and resets the timers that are in use.
    if (!m_running) {
        for (size_t i = 0; i < m_children.size(); ++i) {
            if (ParticleStream* stream = getStream(i))
                stream->killParticles();
        }
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (ParticleStream* stream = getStream(i))
            stream->start();
    }
    if (m_autoStopTime > 0.0f)
        m_autoStopCountdown = m_autoStopTime;
    if (m_warmUpTime > 0.0f)
        warmUp(m_warmUpTime);
    m_running = true;
}

void ParticleSystem::stop()
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        if (ParticleStream* stream = getStream(i))
            stream->stop();
    }
    m_running = false;
}

void ParticleSystem::warmUp(float seconds)
{
    FrameEvent event;
    event.elapsed = seconds;
    // The whole time passes as one single step. Calling the container directly leaves out the
    // system's own auto-stop countdown, though the streams' timers do run.
    Container::update(event);
}

bool ParticleSystem::isDone()
{
    for (size_t i = 0; i < m_children.size(); ++i) {
        ParticleStream* stream = getStream(i);
        if (stream && !stream->isDone())
            return false;
    }
    return true;
}

void ParticleSystem::update(FrameEvent& event)
{
    // Only the countdown depends on m_running; the streams are still updated after a stop, so
    // particles already out can finish.
    if (m_running && m_autoStopTime > 0.0f) {
        m_autoStopCountdown -= event.elapsed;
        if (m_autoStopCountdown < 0.0f)
            stop();
    }
    Container::update(event);
    // A system without streams counts as done, so with this option it is marked for deletion in
    // its first update.
    if (m_deleteWhenDone && isDone())
        setOwnFlags(Delete);
}

} // namespace engine
