#pragma once
// Short-lived pop-ups (a picture, a text or both) that move, scale and fade over their life, and the
// factory that makes them from named definitions, runs them and tells their creators when they die.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Signal.h"
#include "engine/io/XmlContentHandler.h"
#include "engine/ui/Container.h"

namespace engine {

// Called with the splat's user data when it dies.
using SplatDeathCallback = void (*)(Object* userData);

struct SplatDef {
    FloatRange velocityX { 0.0f, 0.0f };
    FloatRange velocityY { 0.0f, 0.0f };
    FloatRange acceleration { 0.0f, 0.0f };
    FloatRange startScale { 1.0f, 1.0f };
    FloatRange endScale { 1.0f, 1.0f };
    float scaleWindowStart = 0.0f;
    float scaleWindowEnd = 0.0f;
    FloatRange direction { 0.0f, 0.0f };
    float startOpacity = 1.0f;
    float endOpacity = 1.0f;
    Vec2 externalForce { 0.0f, 0.0f };
    FloatRange jitterXPeriod { 0.0f, 0.0f };
    FloatRange jitterXAmplitude { 0.0f, 0.0f };
    FloatRange jitterYPeriod { 0.0f, 0.0f };
    FloatRange jitterYAmplitude { 0.0f, 0.0f };
    std::string imagePath;
    std::string fontPath;
    std::string text;
    bool textShadow = false;
    float shadowOpacity = 0.0f;
    Vec2 shadowOffset { 0.0f, 0.0f };
    Vec2 destination { 0.0f, 0.0f };
    FloatRange lifetime { 1.0f, 1.0f };
    Color textColor { 1.0f, 1.0f, 1.0f, 1.0f };
    bool pivotCentred = false;
};

class Splat : public Container {
public:
    Splat() { setOwnFlags(Update); }
    ~Splat() override;

    std::string getTypeName() override { return "Splat"; }
    // Stored without marking the bounds dirty, as for particles.
    void setPositionXY(float x, float y) override { m_position.set(x, y); }
    void update(FrameEvent& event) override;

    void setStart(float x, float y);
    void setDestination(float x, float y);
    // The splat keeps a reference on the user data until it is destroyed.
    void setDeathCallback(SplatDeathCallback callback, Object* userData);
    void setTextShadow(bool on, float opacity, const Vec2& offset);
    void setText(const std::string& text);
    void notifyDeath();

    Signal<void*> deathSignal;

    float getRemainingLife() const { return m_remainingLife; }
    float getLifetime() const { return m_lifetime; }
    const Vec2& getVelocity() const { return m_velocity; }

private:
    friend class SplatFactory;

    Vec2 m_velocity { 0.0f, 0.0f };
    float m_acceleration = 0.0f;
    float m_startScale = 1.0f;
    float m_endScale = 1.0f;
    float m_scaleWindowStart = 0.0f;
    float m_scaleWindowEnd = 0.0f;
    float m_startOpacity = 1.0f;
    float m_endOpacity = 1.0f;
    Vec2 m_externalForce { 0.0f, 0.0f };
    Vec2 m_startPosition { 0.0f, 0.0f };
    Vec2 m_destination { 0.0f, 0.0f };
    std::string m_fontName;
    Color m_textColor { 1.0f, 1.0f, 1.0f, 1.0f };
    float m_lifetime = 1.0f;
    float m_remainingLife = 1.0f;
    bool m_destinationMode = false;
    SplatDeathCallback m_deathCallback = nullptr;
    Ref<Object> m_userData;
    void* m_signalArgument = nullptr;
    bool m_textShadow = false;
    float m_shadowOpacity = 0.0f;
    Vec2 m_shadowOffset { 0.0f, 0.0f };
};

class SplatFactory : public Container {
public:
    SplatFactory() = default;
    ~SplatFactory() override;

    std::string getTypeName() override { return "SplatFactory"; }
    void update(FrameEvent& event) override;
    void recalcBounds() override;

    bool loadDefinitions(const std::string& path);
    void addDefinition(const std::string& name, const SplatDef& definition);
    const SplatDef* findDefinition(const std::string& name) const;
    // None when no definition has the name. The splat is added at the next update; until then the
    // factory holds it, so the caller may still adjust it. The user data is referenced by the splat (and
    // released with it), so a new object may be handed over without keeping a reference.
    Splat* createSplat(
        const std::string& name, float x, float y, SplatDeathCallback callback, Object* userData);
    void queueSplat(Splat* splat);
    size_t getPendingCount() const { return m_pending.size(); }

private:
    std::map<std::string, SplatDef> m_definitions;
    std::vector<Ref<Splat>> m_pending;
};

class SplatDefHandler : public XmlDefaultHandler {
public:
    void setFactory(SplatFactory* factory) { m_factory = factory; }
    void startElement(const std::string& name, const AttributeSet& attributes) override;
    void endElement(const std::string& name) override;

private:
    void readSplat(const AttributeSet& attributes);
    void readChild(const std::string& name, const AttributeSet& attributes);

    bool m_inSplat = false;
    SplatDef m_current;
    SplatFactory* m_factory = nullptr;
    std::string m_name;
};

} // namespace engine
