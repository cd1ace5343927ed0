/*
 * Turns named definitions into short-lived splats and runs them to their death. SplatDefHandler
 * collects one SplatDef between a splat's tags and stores it in the factory at the closing tag.
 * createSplat draws values from the definition's ranges, builds the content and queues the splat,
 * which the factory's next update makes a child. From then on Splat::update works out scale, alpha
 * and position, until the life falls below 0 and the factory notifies the creator and removes the
 * splat.
 */
#include "engine/ui/SplatFactory.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/graphics/Bitmap.h"
#include "engine/io/AttributeSet.h"
#include "engine/ui/Image.h"
#include "engine/ui/SineWobble.h"
#include "engine/ui/TextItem.h"

namespace engine {

namespace {

float screenWidth()
{
    App* app = getApp();
    return app ? static_cast<float>(app->getWidth()) : 0.0f;
}

// x moved so that a splat of half width w at screen offset ox stays on the screen.
float keepOnScreen(float x, float w, float ox)
{
    const float width = screenWidth();
    if (ox + x - w < 0.0f)
        return w;
    // With a width of 800, w 50 and ox 100, an x of 700 would put the right edge at 850; the
    // result of 650 puts it at 800.
    if (ox + x + w > width)
        return width - w - ox;
    return x;
}

} // namespace

Splat::~Splat() = default;

void Splat::setStart(float x, float y)
{
    m_startPosition.set(x, y);
    setPositionXY(x, y);
}

void Splat::setDestination(float x, float y)
{
    m_destination.set(x, y);
    m_destinationMode = true;
}

void Splat::setDeathCallback(SplatDeathCallback callback, Object* userData)
{
    m_deathCallback = callback;
    m_userData = userData;
}

void Splat::setTextShadow(bool on, float opacity, const Vec2& offset)
{
    m_textShadow = on;
    m_shadowOpacity = opacity;
    m_shadowOffset = offset;
}

void Splat::setText(const std::string& text)
{
    if (text.empty())
        return;
    TextItem* item = new TextItem;
    item->setFontName(m_fontName);
    item->setXAlign(1);
    item->setYAlign(1);
    item->setText(text);
    if (m_textShadow) {
        item->addStyle(TextItem::Shadow);
        item->setShadow(m_shadowOpacity, m_shadowOffset.x, m_shadowOffset.y);
    }
    if (m_textColor.r != 1.0f || m_textColor.g != 1.0f || m_textColor.b != 1.0f) {
        item->setColorMode(ColorMode::Multiply);
        item->setColor(m_textColor);
    }
    removeAllChildren();
    addChild(item);
    // The half width below comes from the bounds, so they must be rebuilt with the new text first.
    recalcBounds();
    const float w = m_bounds.width() * 0.5f;
    setPositionXY(keepOnScreen(m_position.x, w, 0.0f), m_position.y);
}

void Splat::notifyDeath()
{
    if (m_deathCallback)
        m_deathCallback(m_userData.get());
    deathSignal.fire(m_signalArgument);
}

void Splat::update(FrameEvent& event)
{
    const float dt = event.elapsed;
    m_remainingLife -= dt;
    // A life of exactly 0 still gets its last step, with f at 1. Below 0 the splat stands still
    // until the factory's next update finds it and removes it.
    if (m_remainingLife < 0.0f)
        return;
    const float f = m_lifetime > 0.0f ? (m_lifetime - m_remainingLife) / m_lifetime : 1.0f;
    const float alpha = std::clamp(m_startOpacity + (m_endOpacity - m_startOpacity) * f, 0.0f, 1.0f);
    float s;
    // The scale runs only inside its window of the life, while opacity uses all of it. With a
    // window of 0.2 to 0.6 and f at 0.4, s is 0.5, so a scale from 1 to 3 stands at 2.
    if (f < m_scaleWindowStart)
        s = 0.0f;
    else if (f > m_scaleWindowEnd)
        s = 1.0f;
    else if (m_scaleWindowEnd > m_scaleWindowStart)
        s = (f - m_scaleWindowStart) / (m_scaleWindowEnd - m_scaleWindowStart);
    else
        // A window without width is a step: the scale jumps to its end value at the window.
        s = f >= m_scaleWindowEnd ? 1.0f : 0.0f;
    const float scale = std::max(0.0f, m_startScale + (m_endScale - m_startScale) * s);
    setScaleXY(scale, scale);
    setAlpha(alpha);
    Vec2 position = m_position;
    if (m_destinationMode) {
        // Computed afresh from the start point, so the splat reaches its destination as f reaches
        // 1, whatever the frame times; velocity and force play no part here.
        Vec2 travel = m_destination - m_startPosition;
        travel *= f;
        position = m_startPosition + travel;
    } else {
        Vec2 d = m_velocity;
        d.normalize();
        d *= dt * m_acceleration;
        const Vec2 before = m_velocity;
        m_velocity += d;
        // Braking must stop the splat, not turn it round: a velocity of 3 with a step of -10 would
        // become -7 and is set to 0 instead. The external force is added after this check, so it
        // can still reverse the motion.
        if (m_acceleration < 0.0f) {
            if ((before.x > 0.0f && m_velocity.x < 0.0f) || (before.x < 0.0f && m_velocity.x > 0.0f))
                m_velocity.x = 0.0f;
            if ((before.y > 0.0f && m_velocity.y < 0.0f) || (before.y < 0.0f && m_velocity.y > 0.0f))
                m_velocity.y = 0.0f;
        }
        m_velocity += Vec2(m_externalForce.x * dt, m_externalForce.y * dt);
        position += Vec2(m_velocity.x * dt, m_velocity.y * dt);
    }
    setPositionXY(position.x, position.y);
    Container::update(event);
}

SplatFactory::~SplatFactory()
{
    m_pending.clear();
    m_definitions.clear();
}

void SplatFactory::recalcBounds()
{
    m_bounds.set(0.0f, 0.0f, 0.0f, 0.0f);
    // The component's own flag goes whatever the children hold: nobody unites their bounds.
    Component::removeFlags(BoundsDirty);
}

bool SplatFactory::loadDefinitions(const std::string& path)
{
    App* app = getApp();
    if (!app)
        return false;
    SplatDefHandler handler;
    handler.setFactory(this);
    try {
        // Each definition is stored at its closing tag, so those completed before a failure stay
        // in the factory although the result is false.
        app->parseXmlFile(path, &handler);
    } catch (const std::exception& e) {
        app->log("Splat definitions %s could not be read: %s\n", path.c_str(), e.what());
        return false;
    }
    return true;
}

void SplatFactory::addDefinition(const std::string& name, const SplatDef& definition)
{
    m_definitions[name] = definition;
}

const SplatDef* SplatFactory::findDefinition(const std::string& name) const
{
    auto it = m_definitions.find(name);
    return it == m_definitions.end() ? nullptr : &it->second;
}

Splat* SplatFactory::createSplat(
    const std::string& name, float x, float y, SplatDeathCallback callback, Object* userData)
{
    // Held before the lookup, so that a new object passed in with no other reference is released
    // when the name is unknown and the method returns early.
    Ref<Object> heldData = userData;
    const SplatDef* found = findDefinition(name);
    if (!found)
        return nullptr;
    const SplatDef& d = *found;
    App* app = getApp();
    Ref<Splat> splat = new Splat;
    splat->setName(name);
    splat->m_acceleration = d.acceleration.random();
    const float vx = d.velocityX.random();
    const float vy = d.velocityY.random();
    const float angle = d.direction.random();
    const float c = std::cos(angle), s = std::sin(angle);
    splat->m_velocity.set(c * vx - s * vy, s * vx + c * vy);
    splat->m_startScale = d.startScale.random();
    splat->m_endScale = d.endScale.random();
    splat->m_scaleWindowStart = d.scaleWindowStart;
    splat->m_scaleWindowEnd = d.scaleWindowEnd;
    splat->m_startOpacity = d.startOpacity;
    splat->m_endOpacity = d.endOpacity;
    splat->m_externalForce = d.externalForce;
    if (d.destination.x != 0.0f && d.destination.y != 0.0f)
        splat->setDestination(d.destination.x, d.destination.y);
    splat->setDeathCallback(callback, userData);
    if (!d.imagePath.empty()) {
        // A missing image is logged but does not stop the splat: it is still queued, lives out its
        // life and reports its death.
        Bitmap* bitmap = app ? app->getImage(d.imagePath) : nullptr;
        if (bitmap) {
            bitmap->setPivotMode(d.pivotCentred ? 1 : 0);
            splat->addChild(new Image(bitmap));
            splat->recalcBounds();
        } else if (app) {
            app->log("Splat %s: image %s is missing\n", name.c_str(), d.imagePath.c_str());
        }
    }
    if (!d.fontPath.empty()) {
        // Font, colour and shadow must be in place before setText, which reads them while it
        // builds the text item.
        splat->m_fontName = d.fontPath;
        splat->m_textColor = d.textColor;
        splat->setTextShadow(d.textShadow, d.shadowOpacity, d.shadowOffset);
        splat->setText(d.text);
    }
    const float w = splat->getBounds().width() * 0.5f;
    const float ox = m_parent ? m_parent->getAbsolutePosition().x : 0.0f;
    x = keepOnScreen(x, w, ox);
    splat->setStart(x, y);
    splat->setScaleXY(splat->m_startScale, splat->m_startScale);
    splat->setAlpha(splat->m_startOpacity);
    const float px = d.jitterXPeriod.random();
    const float py = d.jitterYPeriod.random();
    // One wobble serves both axes. An axis without a jitter element has period 0 and amplitude 0;
    // the wobble reads that period as 1, but the zero amplitude keeps the axis still.
    if (px != 0.0f || py != 0.0f) {
        splat->clearEffects();
        const float ax = d.jitterXAmplitude.random();
        const float ay = d.jitterYAmplitude.random();
        splat->addEffect(new SineWobble(px, py, ax, ay, 0.0f));
    }
    splat->recalcBounds();
    // Both take the same random draw, so that the share of life used starts at 0.
    splat->m_lifetime = splat->m_remainingLife = d.lifetime.random();
    // The queue takes its own reference here, before the local one ends; without it the returned
    // pointer would dangle.
    queueSplat(splat.get());
    return splat.get();
}

void SplatFactory::queueSplat(Splat* splat)
{
    if (!splat)
        return;
    m_pending.emplace_back(splat);
    setOwnFlags(Update);
}

void SplatFactory::update(FrameEvent& event)
{
    // Swapped out first, so that a splat queued during this update goes into the emptied list and
    // waits for the next one, instead of changing the list under the loop.
    std::vector<Ref<Splat>> pending;
    pending.swap(m_pending);
    for (const Ref<Splat>& splat : pending)
        addChild(splat.get());
    // Cleared before the children run, not after: a death callback that creates a splat sets the
    // flag again through queueSplat, and a later clear would lose that request.
    clearOwnFlags(Update);
    size_t i = 0;
    while (i < m_children.size()) {
        Ref<Component> child = m_children[i];
        auto* splat = dynamic_cast<Splat*>(child.get());
        if (splat && splat->getRemainingLife() < 0.0f) {
            splat->notifyDeath();
            // The next child moves into this index, so i stays as it is. The local reference keeps
            // the splat alive through its notification and removal.
            removeChild(splat);
            continue;
        }
        child->update(event);
        // A child may remove itself while it updates; the next one then stands at i and would be
        // skipped if i moved on.
        if (i < m_children.size() && m_children[i] == child.get())
            ++i;
    }
}

void SplatDefHandler::startElement(const std::string& name, const AttributeSet& attributes)
{
    if (name == "splat")
        readSplat(attributes);
    else if (m_inSplat)
        readChild(name, attributes);
}

void SplatDefHandler::endElement(const std::string& name)
{
    if (name != "splat" || !m_inSplat)
        return;
    if (m_factory)
        m_factory->addDefinition(m_name, m_current);
    m_inSplat = false;
}

void SplatDefHandler::readSplat(const AttributeSet& attributes)
{
    // Starts from the defaults, so that nothing carries over from the splat read before.
    m_current = SplatDef();
    m_name = attributes.getString("name", "");
    m_current.lifetime = attributes.getFloatRange("lifeTime", FloatRange(1.0f, 1.0f));
    m_inSplat = true;
}

void SplatDefHandler::readChild(const std::string& name, const AttributeSet& attributes)
{
    // A missing element leaves the SplatDef default, which can differ from the fallback for a
    // missing attribute: no velocity element means 0, while one without startX draws from 0 to 10.
    SplatDef& d = m_current;
    if (name == "velocity") {
        d.velocityX = attributes.getFloatRange("startX", FloatRange(0.0f, 10.0f));
        d.velocityY = attributes.getFloatRange("startY", FloatRange(0.0f, 10.0f));
    } else if (name == "acceleration") {
        d.acceleration = attributes.getFloatRange("rate", FloatRange(0.0f, 0.0f));
    } else if (name == "extForce") {
        d.externalForce = attributes.getVec2("force", Vec2(0.0f, 0.0f));
    } else if (name == "scale") {
        // These two are not opacities: they bound the scale window as shares of the lifetime,
        // compared with f in Splat::update.
        d.scaleWindowStart = attributes.getFloat("startAlpha", 0.0f);
        d.scaleWindowEnd = attributes.getFloat("endAlpha", 1.0f);
        d.startScale = attributes.getFloatRange("startScale", FloatRange(1.0f, 1.0f));
        d.endScale = attributes.getFloatRange("endScale", FloatRange(1.0f, 1.0f));
    } else if (name == "rotation") {
        d.direction = attributes.getFloatRange("degrees", FloatRange(0.0f, 0.0f));
    } else if (name == "opacity") {
        d.startOpacity = attributes.getFloat("startOp", 1.0f);
        d.endOpacity = attributes.getFloat("endOp", 1.0f);
    } else if (name == "resource") {
        const std::string type = attributes.getString("type", "");
        if (type == "image") {
            // The fallback is not empty, so createSplat still asks for an image and can log the
            // failure, rather than passing over the resource in silence.
            d.imagePath = attributes.getString("path", "INVALID_RES_PATH");
            d.pivotCentred = attributes.getString("pivot", "center") == "center";
        } else if (type == "text") {
            d.fontPath = attributes.getString("font", "INVALID_FONT_PATH");
            d.text = attributes.getString("text", "");
            d.textColor = attributes.getColor("color", Color(1.0f, 1.0f, 1.0f, 1.0f));
            d.textShadow = attributes.getString("textStyle", "").find("shadow") != std::string::npos;
            if (d.textShadow) {
                d.shadowOffset = attributes.getVec2("textShadowOffset", Vec2(1.0f, 1.0f));
                d.shadowOpacity = attributes.getFloat("textShadowOpacity", 1.0f);
            }
        }
    } else if (name == "destination") {
        d.destination = attributes.getVec2("pos", Vec2(0.0f, 0.0f));
    } else if (name == "jitter") {
        // An element describes one axis, so jitter on both takes two elements; a value other than
        // a capital X or Y is ignored.
        const std::string axis = attributes.getString("axis", "");
        if (axis == "X") {
            d.jitterXPeriod = attributes.getFloatRange("period", FloatRange(1.0f, 1.0f));
            d.jitterXAmplitude = attributes.getFloatRange("amplitude", FloatRange(0.0f, 0.0f));
        } else if (axis == "Y") {
            d.jitterYPeriod = attributes.getFloatRange("period", FloatRange(1.0f, 1.0f));
            d.jitterYAmplitude = attributes.getFloatRange("amplitude", FloatRange(0.0f, 0.0f));
        }
    }
}

} // namespace engine
