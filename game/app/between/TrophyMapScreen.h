#pragma once
// The browsable progress map of the main menu: the pins of every level reached show their medal dot, later
// ones the plain pin, hovering a pin fades in its tooltip, and two buttons page the chapters.

#include "game/app/between/MapScreen.h"

namespace game {

class TrophyMapScreen : public MapScreen {
public:
    explicit TrophyMapScreen(MapHost& host);
    ~TrophyMapScreen() override;

    void show(int32_t level, LevelManifest* manifest) override;
    using MapScreen::show;
    void updateStatusBar(int32_t level) override;
    virtual void markReachedLevels();
    virtual void onScreenAction(const std::string& action);
    virtual void onPinHover(engine::MouseEvent* event);
    virtual void onPinUnhover(engine::MouseEvent* event);

private:
    bool m_actionsConnected = false;
};

} // namespace game
