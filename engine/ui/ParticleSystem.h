#pragma once
// A particle effect as a component tree: the system owns one stream per stream definition; each stream
// emits from a fixed pool of particles built when it is configured, so that no particle is created or
// destroyed while an effect runs. Their memory comes from cells kept for the next pool (CellPool.h).

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/ui/Container.h"
#include "engine/ui/ParticleSystemDef.h"

namespace engine {

class CellPool;
class ParticleStream;

// One sprite of a stream: a container holding its picture, flying, scaling and fading over its life.
class Particle : public Container {
public:
    Particle() { setOwnFlags(Update); }
    ~Particle() override;

    static void* operator new(size_t bytes);
    static void operator delete(void* cell) noexcept;

    // Particles move every frame and nobody unites their bounds, so moving one marks nothing dirty.
    void setPositionXY(float x, float y) override { m_position.set(x, y); }
    void applyRenderState(RenderContext& context) override;
    void update(FrameEvent& event) override;

    bool isIdle() const { return m_parent == nullptr; }
    float getRemainingLife() const { return m_remainingLife; }
    float getLifetime() const { return m_lifetime; }
    const Vec2& getVelocity() const { return m_velocity; }

private:
    friend class ParticleStream;

    // The stream's parent component, when the particle was emitted relative to it and it still lives.
    Component* parentComponent() const;

    ParticleStream* m_emitter = nullptr;
    Vec2 m_velocity { 0.0f, 0.0f };
    float m_acceleration = 0.0f;
    float m_startScale = 1.0f;
    float m_endScale = 1.0f;
    float m_startOpacity = 1.0f;
    float m_endOpacity = 1.0f;
    Vec2 m_externalForce { 0.0f, 0.0f };
    bool m_attractorOn = false;
    float m_lifetime = 1.0f;
    float m_remainingLife = 1.0f;
    bool m_hasParentComponent = false;
    bool m_groupRelative = false;
};

// One emitter: its children are its live particles.
class ParticleStream : public Container {
public:
    // Pools are sized from the rate and the longest life; a definition asking for more is held to this.
    static constexpr int32_t kMaxPoolSize = 20000;

    ParticleStream();
    ~ParticleStream() override;

    // The particles a definition's pool holds: the rate over the longest life and a half more, held to
    // kMaxPoolSize.
    static int32_t poolSize(const ParticleStreamParams& definition);
    // The cells that particles and still pictures are built in, and room made there ahead of time for this
    // many of each, so that pools built later (in play) meet no fresh memory.
    static CellPool& particleCells();
    static CellPool& stillPictureCells();
    static void reserveCells(size_t particles);

    std::string getTypeName() override { return "ParticleStream"; }
    void update(FrameEvent& event) override;
    void recalcBounds() override;

    void start();
    void stop() { m_emitting = false; }
    bool isDone() const;
    void killParticles();
    using Container::setParent;
    // Looks the named component up once; an empty name keeps the parent the stream has.
    void setParent(const std::string& name);
    void setParams(const ParticleStreamParams& params);
    // Builds the pool; false (and logged) when the definition gives a still stream no picture to show.
    bool configure(const ParticleStreamDef& definition);
    void emitParticle(const Vec2& origin);

    // The component the particles move with, while it lives.
    Component* getParentComponent() const;
    const ParticleStreamParams& getParams() const { return m_params; }
    size_t getPoolSize() const { return m_pool.size(); }
    Particle* getPoolParticle(size_t index) const
    {
        return index < m_pool.size() ? m_pool[index].get() : nullptr;
    }
    size_t getLiveCount() const { return m_children.size(); }
    bool isEmitting() const { return m_emitting; }
    float getEmissionCarry() const { return m_emissionCarry; }

private:
    ParticleStreamParams m_params;
    int32_t m_smoothing = 0;
    // Particle i shows picture i of a still sequence, wrapping.
    std::vector<Ref<Particle>> m_pool;
    float m_emissionCarry = 1.0f;
    bool m_emitting = false;
    float m_autoStopCountdown = 0.0f;
    float m_startDelayCountdown = 0.0f;
    // Not counted: the parent may die first. The watch is never fired; its one delegate, bound to the
    // parent, goes when the parent dies.
    Component* m_parentComponent = nullptr;
    Signal<> m_parentWatch;
};

// The whole effect: starts and stops its streams together, stops itself after an optional time and can
// remove itself from its parent once every stream is done.
class ParticleSystem : public Container {
public:
    ParticleSystem() = default;
    ~ParticleSystem() override;

    // The particles of every stream's pool, as a system built from the definition holds them.
    static size_t poolParticles(const ParticleSystemDef& definition);

    std::string getTypeName() override { return "ParticleSystem"; }
    void update(FrameEvent& event) override;
    void recalcBounds() override;

    bool load(const std::string& path);
    // A stream that cannot be configured is logged and left out; the result is then false.
    bool setDefinition(const ParticleSystemDef& definition);
    bool addStream(const ParticleStreamDef& definition);
    void start();
    void stop();
    void warmUp(float seconds);
    bool isDone();
    void setDeleteWhenDone(bool on) { m_deleteWhenDone = on; }
    void setAutoStopTime(float seconds) { m_autoStopTime = seconds; }
    bool isRunning() const { return m_running; }
    ParticleStream* getStream(size_t index) const;

private:
    bool m_running = false;
    bool m_deleteWhenDone = false;
    float m_autoStopTime = -1.0f;
    float m_autoStopCountdown = 0.0f;
    float m_warmUpTime = 0.0f;
};

} // namespace engine
