/*
 * Checks how a web address is passed to the desktop's browser: which addresses are let through,
 * what gets logged and how a launch ends. The tests share the browser's off switch, which the
 * fixture sets before and clears after each of them, and the recent log, which is emptied before
 * lines are counted. The launch test sets the switch itself for each case, points PATH at a folder
 * of its own and polls the launch until it leaves Pending or time runs out.
 */
#include "platform/Browser.h"

#include "platform/Log.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// The browser stays switched off throughout: no test may start a real one.
class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetLogQuiet(true);
        ClearRecentLog();
        SetBrowserDisabled(true);
    }
    void TearDown() override { SetBrowserDisabled(false); }
};

TEST_F(BrowserTest, SwitchedOffItOnlyLogsTheWebAddress)
{
    EXPECT_TRUE(BrowserDisabled());
    EXPECT_TRUE(OpenInBrowser("https://privacy.test/policy?a=1&b=2"));
    EXPECT_EQ(RecentLogLines(), std::vector<std::string>{
                                    "browser: switched off; would open https://privacy.test/policy?a=1&b=2"});
}

TEST_F(BrowserTest, RefusesEverythingButHttpAndHttps)
{
    for (const char* url : {"file:///etc/passwd", "ftp://files.test/", "javascript:alert(1)", "", "--help",
                            "privacy.test/policy", "mailto:someone@mail.test", "http://privacy.test/a b"})
    {
        // Emptied for each address, so the count of one below covers this address alone.
        ClearRecentLog();
        EXPECT_FALSE(OpenInBrowser(url)) << url;
        const std::vector<std::string> lines = RecentLogLines();
        ASSERT_EQ(lines.size(), 1u) << url;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(lines[0].rfind("warning: browser: refused to open", 0), 0u) << lines[0];
    }
}

// What became of a launch, as the privacy buttons read it: xdg-open's own exit tells a browser
// found from none, and a missing xdg-open fails at once. A fake xdg-open on PATH stands in.
TEST_F(BrowserTest, ALaunchEndsOpenedOrFailedAsXdgOpenDoes)
{
    const ScratchDir scratch("dragstrip-browser-test");
    // Copied into a string, since the pointer from getenv may go stale once setenv changes PATH.
    const std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    struct Case
    {
        const char* what;
        const char* script;   // the fake xdg-open; null: there is none
        bool disabled;
        BrowserOutcome outcome;
    };
    const Case cases[] = {
        {"a browser opens it", "#!/bin/sh\nexit 0\n", false, BrowserOutcome::Opened},
        {"xdg-open finds no browser", "#!/bin/sh\nexit 3\n", false, BrowserOutcome::Failed},
        {"no xdg-open at all", nullptr, false, BrowserOutcome::Failed},
        {"switched off", nullptr, true, BrowserOutcome::Opened},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cases without a script get an empty folder, so the PATH search finds no xdg-open in it.
        const std::filesystem::path bin = scratch.path / (std::string("bin-") + (c.script ? "fake" : "none"));
        std::filesystem::create_directories(bin);
        if (c.script)
        {
            WriteFile(bin / "xdg-open", c.script);
            std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
        }
        setenv("PATH", bin.c_str(), 1);
        SetBrowserDisabled(c.disabled);
        const BrowserLaunch launch = LaunchBrowser("https://privacy.test/policy");
        // The launch ends in its own time, so it is polled every millisecond. After five seconds
        // the loop gives up and a launch still Pending fails the comparison below.
        for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
             launch.Outcome() == BrowserOutcome::Pending && std::chrono::steady_clock::now() < until;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(launch.Outcome(), c.outcome);
        std::filesystem::remove_all(bin);
    }
    setenv("PATH", oldPath.c_str(), 1);
    // The last case left the browser switched off, which by itself gives Opened. Failed here shows
    // that the address is judged before the switch.
    EXPECT_EQ(LaunchBrowser("ftp://files.test/").Outcome(), BrowserOutcome::Failed) << "refused at once";
}
