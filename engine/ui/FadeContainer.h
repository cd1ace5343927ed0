#pragma once
// A container with a built-in timed alpha fade in or out, a completion callback and an optional removal
// from its parent once it has faded out completely.

#include "engine/ui/Container.h"

namespace engine {

class FadeContainer : public Container {
public:
    using FadeDoneCallback = void (*)(void* data);

    FadeContainer();
    ~FadeContainer() override;

    std::string getTypeName() override { return "FadeContainer"; }
    void update(FrameEvent& event) override;

    virtual void fadeTo(bool fadeIn, float duration, float alpha, bool deleteWhenDone);
    virtual void setFadeDoneCallback(FadeDoneCallback callback, void* data);
    virtual void clearFadeDoneCallback();

    bool isFading() const { return m_fadeRemaining > 0.0f; }

private:
    float m_fadeRemaining = 0.0f;
    float m_fadeDuration = 1.0f;
    bool m_fadingIn = false;
    FadeDoneCallback m_doneCallback = nullptr;
    void* m_callbackData = nullptr;
    float m_targetAlpha = 1.0f;
    bool m_deleteWhenDone = false;
};

} // namespace engine
