#pragma once
// The screen on which the player picks the hero of a new game: one button per hero, the locked ones
// hidden, and a typed description of the hero under the pointer (for a locked hero, the medals it needs).

#include <string>

#include "engine/core/Ref.h"
#include "engine/ui/TextItem.h"
#include "engine/ui/TextTyper.h"
#include "engine/ui/TransitionScreen.h"
#include "game/app/profile/ProfileHost.h"

namespace game {

class HeroChooserScreen : public engine::TransitionScreen {
public:
    explicit HeroChooserScreen(ProfileHost* host);
    ~HeroChooserScreen() override;

    virtual bool loadLayoutFile(const std::string& file);
    // Before every showing: the first time, the typer with the first description, not typed yet; every
    // time, which hero buttons are shown.
    virtual void init();

    void onButtonEnter(const std::string& action) override;
    void onButtonLeave(const std::string& action) override;

    engine::TextTyper* getTyper() const { return m_typer.get(); }

private:
    void setComponentShown(const char* name, bool shown);

    ProfileHost* m_host;
    engine::Ref<engine::TextItem> m_descText;
    engine::Ref<engine::TextTyper> m_typer;
};

} // namespace game
