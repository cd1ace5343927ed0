#pragma once
// The records a particle definition file is read into (one system, one record per stream) and the XML
// reader that fills them. Themes read a file once and build any number of systems from the records.

#include <string>
#include <vector>

#include "engine/core/Geometry.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/graphics/Bitmap.h"
#include "engine/io/XmlContentHandler.h"

namespace engine {

// The values of one stream; a running stream keeps its own copy.
struct ParticleStreamParams {
    float emissionRate = 0.0f;
    int32_t maxParticles = 0;
    bool animated = false;
    float animationRate = 0.0f;
    FloatRange velocityX { 0.0f, 0.0f };
    FloatRange velocityY { 0.0f, 0.0f };
    FloatRange acceleration { 0.0f, 0.0f };
    FloatRange positionX { 0.0f, 0.0f };
    FloatRange positionY { 0.0f, 0.0f };
    FloatRange startScale { 1.0f, 1.0f };
    FloatRange endScale { 1.0f, 1.0f };
    FloatRange direction { 0.0f, 0.0f };
    FloatRange jitterXPeriod { 1.0f, 1.0f };
    FloatRange jitterXAmplitude { 0.0f, 0.0f };
    FloatRange jitterYPeriod { 1.0f, 1.0f };
    FloatRange jitterYAmplitude { 0.0f, 0.0f };
    bool constantScale = false;
    bool constantOpacity = true;
    bool attractorOn = false;
    float attractorAcceleration = 0.0f;
    Vec2 attractorPoint { 0.0f, 0.0f };
    FloatRange lifetime { 1.0f, 1.0f };
    FloatRange startOpacity { 1.0f, 1.0f };
    FloatRange endOpacity { 1.0f, 1.0f };
    Vec2 externalForce { 0.0f, 0.0f };
    std::string resourcePath;
    std::string parentName;
    bool filtered = false;
    bool groupRelative = false;
    float autoStopTime = -1.0f;
    float startDelay = 0.0f;
    // Read from the file; nothing places a stream by it.
    Vec2 offset { 0.0f, 0.0f };
};

class ParticleStreamDef : public Object, public ParticleStreamParams {
public:
    ParticleStreamDef() = default;
    ~ParticleStreamDef() override;

    // Loads the numbered sequence resource path 0, 1, ... (".png" before ".jpg") up to the first gap.
    bool loadImages();

    std::vector<Ref<Bitmap>> frames;
};

class ParticleSystemDef : public Object {
public:
    ParticleSystemDef() = default;
    ~ParticleSystemDef() override;

    void addStream(ParticleStreamDef* stream);
    bool loadImages();

    float autoStopTime = -1.0f;
    float warmUpTime = 0.0f;
    std::vector<Ref<ParticleStreamDef>> streams;
};

class ParticleDefHandler : public XmlDefaultHandler {
public:
    void startElement(const std::string& name, const AttributeSet& attributes) override;
    void endElement(const std::string& name) override;

    // None when the file held no "particleSystem" element.
    ParticleSystemDef* getDefinition() const { return m_system.get(); }

private:
    void readSystem(const AttributeSet& attributes);
    void readStream(const AttributeSet& attributes);
    void readStreamChild(const std::string& name, const AttributeSet& attributes);

    Ref<ParticleStreamDef> m_stream;
    Ref<ParticleSystemDef> m_system;
};

} // namespace engine
