// The garage destroys the avatar placeholder's picture while it starts, and the placeholder's
// Button still points at it. A script that looks a widget up walks every button's fields: the
// walk must find the reference empty, not read the destroyed picture (the sanitizer build sees it).

#include "support/Files.h"
#include "support/GameProcess.h"
#include "support/Text.h"

#include <gtest/gtest.h>

TEST(DanglingWidget, AWidgetPathIsLookedUpPastADestroyedPicture)
{
    const ScratchDir scratch{"dragstrip-dangling-widget"};
    const std::filesystem::path script = scratch.path / "lookup.txt";
    WriteFile(script, "wait-scene Menu\nwait 0.1\nclick nosuch\n");
    const ProcessResult r =
        RunProcess({DRAGSTRIP_EXE, "--headless", "--data-dir", (scratch.path / "data").string(), "--scene",
                    "Menu", "--script", script.string()});
    EXPECT_EQ(r.signal, 0) << r.err;
    EXPECT_EQ(r.status, 1) << "the missing widget fails the script, nothing else\n" << r.err;
    EXPECT_TRUE(Contains(r.err, "click nosuch")) << r.err;
    EXPECT_FALSE(Contains(r.err, "AddressSanitizer")) << r.err;
}
