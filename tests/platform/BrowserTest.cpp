#include "platform/Browser.h"

#include "platform/Log.h"

#include <gtest/gtest.h>

#include <string>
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
        ClearRecentLog();
        EXPECT_FALSE(OpenInBrowser(url)) << url;
        const std::vector<std::string> lines = RecentLogLines();
        ASSERT_EQ(lines.size(), 1u) << url;
        EXPECT_EQ(lines[0].rfind("warning: browser: refused to open", 0), 0u) << lines[0];
    }
}
