/*
 * Turns the XML of a particle effect into records and loads the pictures they name. The handler
 * remembers the system being read and the stream whose element is open, so it relies on events
 * arriving in document order: a stream joins its system as soon as its element opens, and the
 * child elements then fill it in place. A missing attribute takes the default given at the read,
 * which can differ from the initialiser in the record. Parsing touches no pictures; loadImages is
 * a later pass that needs the resource paths already read.
 */
#include "engine/ui/ParticleSystemDef.h"

#include "engine/core/App.h"
#include "engine/io/AttributeSet.h"

namespace engine {

ParticleStreamDef::~ParticleStreamDef() = default;

// The result is true on every path, also with no application or no picture found, so a caller has
// to look at frames to learn what was loaded. With fire0.png, fire1.jpg and fire3.png, a path of
// "fire" gives two frames, because number 2 ends the search.
bool ParticleStreamDef::loadImages()
{
    // Cleared first, so that a second call replaces the sequence instead of appending to it.
    frames.clear();
    App* app = getApp();
    if (!app)
        return true;
    // The counter is wider than its limit, so that stepping past INT32_MAX ends the loop rather
    // than overflowing.
    for (int64_t n = 0; n <= INT32_MAX; ++n) {
        const std::string stem = resourcePath + std::to_string(n);
        std::string name = stem + ".png";
        if (!app->fileExists(name)) {
            name = stem + ".jpg";
            if (!app->fileExists(name))
                break;
        }
        Bitmap* bitmap = app->getImage(name);
        // A file that exists but yields no bitmap ends the sequence as a gap does; the frames
        // before it are kept.
        if (!bitmap) {
            app->log("Particle image %s could not be loaded\n", name.c_str());
            break;
        }
        bitmap->setPivotMode(1);
        frames.emplace_back(bitmap);
    }
    return true;
}

ParticleSystemDef::~ParticleSystemDef() = default;

// Null is dropped here because loadImages dereferences the entries unchecked; code that fills the
// public list directly must keep to the same rule.
void ParticleSystemDef::addStream(ParticleStreamDef* stream)
{
    if (stream)
        streams.emplace_back(stream);
}

bool ParticleSystemDef::loadImages()
{
    for (const Ref<ParticleStreamDef>& stream : streams) {
        if (!stream->loadImages())
            return false;
    }
    return true;
}

void ParticleDefHandler::startElement(const std::string& name, const AttributeSet& attributes)
{
    if (name == "particleSystem")
        readSystem(attributes);
    else if (name == "particleStream")
        readStream(attributes);
    else if (m_stream)
        readStreamChild(name, attributes);
}

void ParticleDefHandler::endElement(const std::string& name)
{
    // Only the handler's reference goes; the system's list keeps the stream alive.
    if (name == "particleStream")
        m_stream = nullptr;
}

void ParticleDefHandler::readSystem(const AttributeSet& attributes)
{
    // A further "particleSystem" element starts a new record, and getDefinition then returns that
    // one.
    m_system = new ParticleSystemDef;
    m_system->autoStopTime = attributes.getFloat("autoStop", -1.0f);
    m_system->warmUpTime = attributes.getFloat("warmup", 0.0f);
}

void ParticleDefHandler::readStream(const AttributeSet& attributes)
{
    // Without a system no stream has been opened yet either, so the children of this element are
    // ignored too.
    if (!m_system)
        return;
    m_stream = new ParticleStreamDef;
    m_system->addStream(m_stream.get());
    ParticleStreamDef& s = *m_stream;
    s.emissionRate = attributes.getFloat("emitRate", 5.0f);
    s.maxParticles = attributes.getInt("maxParticles", 0);
    // Only the exact word "anim" makes the stream animated; any other text counts as "random"
    // does.
    s.animated = attributes.getString("sequence", "random") == "anim";
    s.animationRate = attributes.getFloat("animRate", 15.0f);
    s.groupRelative = attributes.getString("offsetType", "independent") == "groupRelative";
    s.parentName = attributes.getString("parent", "");
    s.autoStopTime = attributes.getFloat("autoStop", -1.0f);
    s.startDelay = attributes.getFloat("startDelay", -1.0f);
    s.offset = attributes.getVec2("offset", Vec2(0.0f, 0.0f));
}

// Needs an open stream, which startElement checks. A present element writes its defaults for
// whatever it leaves out: "velocity" with only startX gives a Y range of 0 to 10, while a stream
// with no "velocity" element keeps the record's 0 to 0.
void ParticleDefHandler::readStreamChild(const std::string& name, const AttributeSet& attributes)
{
    ParticleStreamDef& s = *m_stream;
    if (name == "velocity") {
        s.velocityX = attributes.getFloatRange("startX", FloatRange(0.0f, 10.0f));
        s.velocityY = attributes.getFloatRange("startY", FloatRange(0.0f, 10.0f));
    } else if (name == "acceleration") {
        s.acceleration = attributes.getFloatRange("rate", FloatRange(0.0f, 0.0f));
    } else if (name == "extForce") {
        s.externalForce = attributes.getVec2("force", Vec2(0.0f, 0.0f));
    } else if (name == "position") {
        s.positionX = attributes.getFloatRange("startX", FloatRange(0.0f, 0.0f));
        s.positionY = attributes.getFloatRange("startY", FloatRange(0.0f, 0.0f));
    } else if (name == "rotation") {
        s.direction = attributes.getFloatRange("degrees", FloatRange(0.0f, 0.0f));
    } else if (name == "scale") {
        s.startScale = attributes.getFloatRange("startScale", FloatRange(1.0f, 1.0f));
        s.endScale = attributes.getFloatRange("endScale", FloatRange(1.0f, 1.0f));
        s.constantScale = attributes.getString("constant", "false") == "true";
    } else if (name == "particleLife") {
        s.lifetime = attributes.getFloatRange("lifeTime", FloatRange(1.0f, 2.0f));
    } else if (name == "opacity") {
        s.startOpacity = attributes.getFloatRange("startOp", FloatRange(1.0f, 1.0f));
        s.endOpacity = attributes.getFloatRange("endOp", FloatRange(1.0f, 1.0f));
        // The record starts with constantOpacity true, so an "opacity" element without "constant"
        // turns it off.
        s.constantOpacity = attributes.getString("constant", "false") == "true";
    } else if (name == "resource") {
        s.resourcePath = attributes.getString("path", "INVALID_RES_PATH");
        const std::string filter = attributes.getString("filter", "");
        // All three spellings set the same flag; which axis was named is not kept.
        s.filtered = filter == "X" || filter == "Y" || filter == "XY";
    } else if (name == "jitter") {
        // One element sets one axis, so jitter on both takes two elements.
        const std::string axis = attributes.getString("axis", "");
        if (axis == "X") {
            s.jitterXPeriod = attributes.getFloatRange("period", FloatRange(0.0f, 0.0f));
            s.jitterXAmplitude = attributes.getFloatRange("amplitude", FloatRange(0.0f, 0.0f));
        } else if (axis == "Y") {
            s.jitterYPeriod = attributes.getFloatRange("period", FloatRange(0.0f, 0.0f));
            s.jitterYAmplitude = attributes.getFloatRange("amplitude", FloatRange(0.0f, 0.0f));
        }
    } else if (name == "blackHole") {
        // The presence of the element switches the attractor on, even when its acceleration is 0.
        s.attractorOn = true;
        s.attractorPoint = attributes.getVec2("pos", Vec2(0.0f, 0.0f));
        s.attractorAcceleration = attributes.getFloat("accel", 0.0f);
    }
}

} // namespace engine
