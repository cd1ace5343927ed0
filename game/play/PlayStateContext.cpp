/*
 * Passes the states' actions to the Game and builds the text notices they show. A notice is put
 * together from back to front, given its enter and leave animation, restarted and then placed
 * among the effects if there is a game screen.
 */
#include "game/play/PlayStateContext.h"

#include "engine/ui/Image.h"
#include "engine/ui/SineWobble.h"
#include "game/world/GameServices.h"

namespace game {

void PlayStateContext::sendToGame(const std::string& action)
{
    if (GameServices* game = GameServices::instance())
        game->onCommand(action);
}

PopupBanner* PlayStateContext::showNotice(
    const std::string& text, const engine::Vec2& point, bool shadow, const char* font, const char* badge)
{
    engine::Ref<PopupBanner> banner = new PopupBanner();
    banner->setSmoothType(1);
    Theme* theme = level().getTheme();
    // The badge is added before the label so that the text lies over it; a missing theme or
    // picture just leaves the text alone.
    if (badge && theme) {
        if (engine::Bitmap* picture = theme->getImage(badge)) {
            engine::Ref<engine::Image> under = new engine::Image(picture);
            under->setName(badge);
            under->setColorMode(engine::ColorMode::Multiply);
            under->setColorRGB(1.0f, 1.0f, 0.0f);
            banner->addChild(under.get());
        }
    }
    engine::Ref<engine::TextItem> label = new engine::TextItem();
    if (theme)
        if (engine::Font* found = theme->getFont(font))
            label->setFont(found);
    label->setXAlign(1);
    label->setYAlign(1);
    if (shadow)
        label->setShadow(1.0f, 1.0f, 1.0f);
    label->setText(text);
    banner->addChild(label.get());
    banner->addEffect(new engine::SineWobble(0.0f, 0.2f, 0.0f, 1.5f, 0.0f));
    // The leave keys start where the enter keys end, so the motion doesn't jump. From y 200 the
    // banner rises to 170 on entering and to 140 on leaving.
    const engine::Vec2 up { point.x, point.y - 30.0f };
    banner->addEnterAlphaKey(0.0f, 0.0f);
    banner->addEnterAlphaKey(0.1f, 1.0f);
    banner->addEnterScaleKey(0.0f, 0.3f);
    // The scale overshoots to 1.2 before settling at 1.0, which makes the pop.
    banner->addEnterScaleKey(0.1f, 1.2f);
    banner->addEnterScaleKey(0.15f, 1.0f);
    banner->addEnterPositionKey(0.0f, point);
    banner->addEnterPositionKey(0.1f, up);
    banner->addLeaveAlphaKey(0.0f, 1.0f);
    banner->addLeaveAlphaKey(0.5f, 0.0f);
    banner->addLeaveScaleKey(0.0f, 1.0f);
    banner->addLeaveScaleKey(1.0f, 1.5f);
    banner->addLeavePositionKey(0.0f, up);
    banner->addLeavePositionKey(0.5f, engine::Vec2 { point.x, point.y - 60.0f });
    banner->reset(true);
    if (GameScreen* screen = getGameScreen())
        screen->addToLayer(ScreenLayer::Effects, banner.get());
    return banner.get();
}

} // namespace game
