// The upgrade shop opened in the garage's very first frame, before the garage has shown the chosen
// car: the shop must be drawn for that car before the frame is over, and a Buy pressed on it must
// check the money and the level itself, not trust the button it was pressed on.
#include "hardening/Hardening.h"
#include "support/Text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

using namespace hardening;
using nlohmann::json;

TEST(PurchaseGuard, BuyInTheShopOpenedInTheGaragesFirstFrameNeedsTheMoney)
{
    // The first engine stage costs $450 at level 1.
    struct Case
    {
        const char* what;
        // Stored before the run (-1 for a first start). The advert question is left unanswered, so
        // the script meets the garage at the same frame as on a first start.
        int money;
        int moneyAfter;
        int stageAfter;
    };
    const Case cases[] = {
        {"a first start, with no money", -1, 0, -1},
        {"$449", 449, 449, -1},
        {"$450: the press does reach the shop", 450, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameScratch scratch;
        if (c.money >= 0)
        {
            Store store;
            ASSERT_TRUE(store.Open(scratch.Db().string()));
            store.SetInt("CurrentMoney", c.money);
            store.Commit();
        }
        const fs::path script = scratch.root / "buy.txt";
        WriteFile(script,
                  "wait 1.5\nkey escape\nwait-scene Menu\nclick menuUI.mainMenu.upgradeButton\nwait 5\n"
                  "click menuUI.upgradeMenu.buyButton\nwait 0.2\n");
        const fs::path dump = scratch.Out() / "store.json";
        const ProcessResult r =
            scratch.Run({"--seed", "3", "--script", script.string(), "--dump-store", dump.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        const json store = json::parse(ReadFile(dump));
        EXPECT_EQ(store.value("CurrentMoney", -1), c.moneyAfter) << store.dump();
        EXPECT_EQ(store.value("dustrunnerengineStage", -1), c.stageAfter) << store.dump();
        EXPECT_FALSE(Contains(r.err, "runtime error")) << r.err;
    }
}
