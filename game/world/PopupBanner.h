#pragma once
// A container that pops up and goes away on keyframe tracks: scale, alpha and position for its entry and
// for its leave, with a small state machine (reset, entering, shown, holding, leaving, done). The play
// controller builds one for each in-game notice.

#include <cstdint>

#include "engine/ui/Container.h"
#include "engine/ui/KeyframeCurve.h"
#include "engine/ui/RampTimer.h"

namespace game {

// How a key eases in and out (the keyframe curves' motion profile); the default is linear.
struct BannerEasing {
    float easeInTime = 0.0f;
    float easeInSpeed = 1.0f;
    float easeOutTime = 0.0f;
    float easeOutSpeed = 1.0f;
};

class PopupBanner : public engine::Container {
public:
    enum State : int32_t {
        Reset = 0,
        Entering = 1,
        Shown = 2,
        Holding = 3,
        EnteringThenLeave = 4,
        Leaving = 5,
        Done = 6,
    };

    using Easing = BannerEasing;

    PopupBanner();
    ~PopupBanner() override;

    std::string getTypeName() override { return "PopupBanner"; }
    void update(engine::FrameEvent& event) override;

    void addEnterScaleKey(float time, float value, const Easing& easing = {});
    void addLeaveScaleKey(float time, float value, const Easing& easing = {});
    void addEnterAlphaKey(float time, float value, const Easing& easing = {});
    void addLeaveAlphaKey(float time, float value, const Easing& easing = {});
    void addEnterPositionKey(float time, const engine::Vec2& value, const Easing& easing = {});
    void addLeavePositionKey(float time, const engine::Vec2& value, const Easing& easing = {});

    // Poses the banner at the start of its entry; every user calls it before the first show.
    void reset(bool removeWhenDone);
    void show();
    void showFor(float seconds);
    void hide();
    bool isDone() const { return m_state == Done; }
    int32_t getState() const { return m_state; }

private:
    struct Tracks {
        engine::FloatKeyframeCurve scale;
        engine::FloatKeyframeCurve alpha;
        engine::Vec2KeyframeCurve position;
    };

    void start(Tracks& tracks);
    void apply(Tracks& tracks);

    Tracks m_enter;
    Tracks m_leave;
    engine::RampTimer m_timer;
    float m_holdTime = 0.0f;
    bool m_hold = false;
    int32_t m_state = Reset;
    bool m_removeWhenDone = false;
};

} // namespace game
