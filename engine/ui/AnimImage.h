#pragma once
// A flip-book: a selector whose children are the frames of a numbered image sequence, showing one at a
// time and advancing a fractional frame position at a frame rate, looping in a range or stopping at its end.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/graphics/Bitmap.h"
#include "engine/ui/Selector.h"

namespace engine {

class AnimImage : public Selector {
public:
    AnimImage();
    ~AnimImage() override;

    std::string getTypeName() override { return "AnimImage"; }
    void update(FrameEvent& event) override;

    // The pictures of the numbered sequence prefix start, start + 1, ... up to the first gap. An empty
    // extension picks ".jpg" when the first file exists with it, else ".png".
    static std::vector<Ref<Bitmap>> findFrames(
        const std::string& prefix, const std::string& extension, int32_t start);
    // Adds the sequence's frames; returns the number of frames, counting those of earlier calls.
    virtual int32_t loadFrames(const std::string& prefix, const std::string& extension, int32_t start);
    // The same with pictures already found, so that many flip-books of one sequence look it up once.
    int32_t addFrames(const std::vector<Ref<Bitmap>>& frames);
    virtual void setFramePivot(int32_t mode);
    virtual int32_t getFrameCount() { return getCount(); }
    virtual void setFrameRate(float rate) { m_frameRate = rate; }
    virtual float getFrameRate() { return m_frameRate; }
    virtual int32_t getCurrentFrame() { return static_cast<int32_t>(m_position); }
    virtual void play() { m_playing = true; }
    virtual bool isPlaying() { return m_playing; }
    virtual void setLooping(bool looping) { m_looping = looping; }
    virtual bool isLooping() { return m_looping; }
    virtual void stop() { m_playing = false; }
    virtual void setCurrentFrame(int32_t index);
    virtual void setFrameRange(int32_t first, int32_t last);
    virtual void resetFrameRange();

    float getPlaybackPosition() const { return m_position; }
    int32_t getFirstFrame() const { return m_first; }
    int32_t getLastFrame() const { return m_last; }

private:
    // Brings the position back into the range after a step past its end.
    void wrapPosition(float len);

    float m_frameRate = 10.0f;
    float m_position = 0.0f;
    bool m_playing = false;
    bool m_looping = true;
    int32_t m_first = 0;
    int32_t m_last = -1;
};

} // namespace engine
