/*
 * Plays a sequence of pictures held as child images. findFrames collects the bitmaps, addFrames
 * wraps each in an Image, and update advances m_position by rate times elapsed time and selects
 * the child at its whole part. The range m_first to m_last is inclusive, so the position may run
 * up to, but not reach, m_last + 1.
 */
#include "engine/ui/AnimImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/App.h"
#include "engine/ui/Image.h"

namespace engine {

AnimImage::AnimImage()
{
    select(-1, 0.0f, true);
}

AnimImage::~AnimImage() = default;

std::vector<Ref<Bitmap>> AnimImage::findFrames(
    const std::string& prefix, const std::string& extension, int32_t start)
{
    std::vector<Ref<Bitmap>> frames;
    App* app = getApp();
    if (!app)
        return frames;
    std::string ext = extension;
    // The first file decides for the whole sequence; a later number present only with the other
    // extension ends it.
    if (ext.empty())
        ext = app->fileExists(prefix + std::to_string(start) + ".jpg") ? ".jpg" : ".png";
    // The counter is 64 bits wide so that stepping past INT32_MAX ends the loop instead of
    // overflowing.
    for (int64_t n = start; n <= INT32_MAX; ++n) {
        const std::string name = prefix + std::to_string(n) + ext;
        if (!app->fileExists(name))
            break;
        // A picture that fails to load ends the sequence like a gap, so the list holds no null
        // entries.
        Bitmap* bitmap = app->getImage(name);
        if (!bitmap)
            break;
        frames.emplace_back(bitmap);
    }
    return frames;
}

int32_t AnimImage::loadFrames(const std::string& prefix, const std::string& extension, int32_t start)
{
    return addFrames(findFrames(prefix, extension, start));
}

int32_t AnimImage::addFrames(const std::vector<Ref<Bitmap>>& frames)
{
    for (const Ref<Bitmap>& bitmap : frames) {
        Image* frame = new Image(bitmap.get());
        frame->recalcBounds();
        addChild(frame);
    }
    // The bounds come from the first frame alone. Selecting it does not touch m_position, from
    // which playing continues.
    if (getFrameCount() > 0) {
        select(0, 0.0f, true);
        m_children[0]->recalcBounds();
        m_bounds = m_children[0]->getBounds();
    }
    setOwnFlags(Visible | Update);
    // Adding frames discards an earlier setFrameRange and widens the range to all children.
    resetFrameRange();
    return getFrameCount();
}

void AnimImage::setFramePivot(int32_t mode)
{
    for (Component* child : m_children) {
        if (auto* frame = dynamic_cast<Image*>(child)) {
            // The mode is set on the bitmap, not the image, so flip-books sharing these pictures
            // are affected too.
            if (Bitmap* bitmap = frame->getBitmap())
                bitmap->setPivotMode(mode);
        }
        child->recalcBounds();
    }
}

void AnimImage::setCurrentFrame(int32_t index)
{
    const int32_t count = getFrameCount();
    // Any index out of range means the last frame: with 5 frames, both -1 and 9 give 4. Only the
    // position changes here; the picture follows at the next update while playing.
    if (index < 0 || index >= count)
        index = count - 1;
    m_position = static_cast<float>(index);
}

void AnimImage::setFrameRange(int32_t first, int32_t last)
{
    const int32_t top = getFrameCount() - 1;
    // Applying the upper limit last matters without frames: top is then -1 and both ends become
    // -1.
    first = std::min(std::max(first, 0), top);
    last = std::min(std::max(last, 0), top);
    // A range given backwards would have no length to wrap by.
    if (first > last)
        std::swap(first, last);
    m_first = first;
    m_last = last;
}

void AnimImage::resetFrameRange()
{
    m_first = 0;
    m_last = getFrameCount() - 1;
}

void AnimImage::wrapPosition(float len)
{
    const float first = static_cast<float>(m_first), last = static_cast<float>(m_last);
    // Each step moves the position by a whole length; a position too far out for a few steps to bring
    // back (or one that no step can move) is folded arithmetically instead.
    const float end = last + 1.0f;
    // For the range 2 to 5 the length is 4 and end is 6, so a position of 6.5 becomes 2.5.
    for (int i = 0; i < 64 && m_position >= end; ++i)
        m_position -= len;
    for (int i = 0; i < 64 && m_position < first; ++i)
        m_position += len;
    if (m_position >= end || m_position < first) {
        // fmod keeps the sign of its first argument. With first 2 and length 4, an offset of -1.5
        // is lifted to 2.5, giving position 4.5.
        float offset = std::fmod(m_position - first, len);
        if (offset < 0.0f)
            offset += len;
        m_position = first + offset;
        // Rounding may still land exactly on end; the negated test also catches a NaN.
        if (!(m_position >= first && m_position < end))
            m_position = first;
    }
}

void AnimImage::update(FrameEvent& event)
{
    if (getFrameCount() > 0 && m_playing) {
        // Children may have been removed since the range was set; a range that no longer fits
        // falls back to all frames.
        if (m_first > m_last || m_last >= getFrameCount())
            resetFrameRange();
        const float len = static_cast<float>(m_last - m_first + 1);
        m_position += m_frameRate * event.elapsed;
        // Infinity and NaN have no integer value, so they are replaced before the cast below.
        if (!std::isfinite(m_position))
            m_position = static_cast<float>(m_first);
        int32_t f = static_cast<int32_t>(m_position);
        if (m_position >= static_cast<float>(m_last + 1) || f > m_last) {
            if (m_looping) {
                wrapPosition(len);
                f = static_cast<int32_t>(m_position);
            } else {
                f = m_last;
                m_position = static_cast<float>(m_last);
                m_playing = false;
            }
        } else if (f < m_first) {
            // A negative frame rate or a position set before the range leads here. Without
            // looping, playback stops on the first frame.
            if (m_looping) {
                wrapPosition(len);
                f = static_cast<int32_t>(m_position);
            } else {
                f = m_first;
                m_position = static_cast<float>(m_first);
                m_playing = false;
            }
        }
        select(f, 0.0f, true);
    }
    Selector::update(event);
}

} // namespace engine
