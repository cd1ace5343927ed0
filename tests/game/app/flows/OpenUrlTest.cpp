/*
 * Checks which addresses reach the system's URL opener and which are answered with a message box.
 * The fixture installs a recording opener and a recording dialog service around each of its tests,
 * so a case can compare what the game handed to them with its table row. The last test uses no
 * fixture and asks the opener that is in place when nothing has been installed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameFixture.h"
#include "engine/os/DialogService.h"
#include "engine/os/UrlOpener.h"

namespace {

struct RecordingOpener : os::UrlOpener {
    bool openUrl(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

struct RecordingDialogs : os::DialogService {
    void showMessage(const std::string& title, const std::string& text, bool) override
    {
        shown.push_back(title + "|" + text);
    }
    std::vector<std::string> shown;
};

class OpenUrl : public test::GameFixture {
protected:
    void SetUp() override
    {
        GameFixture::SetUp();
        os::setUrlOpener(&opener);
        os::setDialogService(&dialogs);
    }
    void TearDown() override
    {
        // Both installed pointers refer to members of this fixture, so they are withdrawn before
        // those members are destroyed.
        os::setUrlOpener(nullptr);
        os::setDialogService(nullptr);
        GameFixture::TearDown();
    }

    RecordingOpener opener;
    RecordingDialogs dialogs;
};

TEST_F(OpenUrl, OnlyWebAddressesAreOpenedAndOtherLongOnesAreReported)
{
    const struct {
        const char* url;
        bool opened;
        bool badUrl;
    } cases[] = {
        {"", false, false},
        {"http:/", false, false},
        {"ftp://host", false, true},
        {"file:///etc/passwd", false, true},
        {"HTTP://upper.test", false, true},
        {"http://example.test/play", true, false},
        {"https://example.test/play", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        opener.opened.clear();
        dialogs.shown.clear();
        // The address travels through the settings, so each case writes it and runs getConfig
        // before openUrl.
        settingsKey()->setString("VisitURL", c.url);
        engine::AppConfig config;
        game->getConfig(config);
        menuHost().openUrl();
        EXPECT_EQ(opener.opened, c.opened ? std::vector<std::string>{c.url} : std::vector<std::string>{});
        EXPECT_EQ(dialogs.shown, c.badUrl ? std::vector<std::string>{"Bad URL|Bad URL"} : std::vector<std::string>{});
    }
}

TEST(UrlOpener, TheDefaultOpenerRefusesEverythingButWebAddresses)
{
    for (const char* url : {"", "ftp://host", "javascript:alert(1)", "/bin/sh", "mailto:a@b"})
        EXPECT_FALSE(os::urlOpener().openUrl(url)) << url;
    EXPECT_TRUE(os::isWebUrl("https://a"));
    EXPECT_FALSE(os::isWebUrl("https:/a"));
}

} // namespace
