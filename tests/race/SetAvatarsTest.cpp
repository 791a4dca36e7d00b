/*
 * Checks how GameHelper::SetAvatars fills the two avatar slots of the results screen: which row
 * gets the player's picture, which the opponent's, and when a slot is left alone. The fixture
 * builds a bare UIManager with two RawImage slots, both wearing the marker texture `keep`, so an
 * untouched slot can be told from a written one. The player's picture is looked up by the saved
 * avatar index in a list of three; the opponent's is passed in. Textures are compared by address,
 * so they need no content.
 */
#include "race/GameManager.h"
#include "data/SaveKeys.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/UI.h"
#include "ui/UIManager.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
// A results screen with its two avatar slots and a list of three avatars.
class SetAvatarsTest : public ::testing::Test
{
protected:
    SetAvatarsTest()
    {
        GameObject* root = tw.world.CreateObject("UI");
        ui = root->AddComponent<UIManager>();
        first = tw.world.CreateObject("First", root)->AddComponent<RawImage>();
        second = tw.world.CreateObject("Second", root)->AddComponent<RawImage>();
        ui->inGameUI.gameOver.firstPlayerAvatarPlaceholder = first;
        ui->inGameUI.gameOver.secondPlayerAvatarPlaceholder = second;
        first->texture = &keep;
        second->texture = &keep;
    }

    TestWorld tw;
    UIManager* ui = nullptr;
    RawImage* first = nullptr;
    RawImage* second = nullptr;
    Texture keep, opponent, a0, a1, a2;
    std::vector<Texture*> avatars{&a0, &a1, &a2};
};
}

TEST_F(SetAvatarsTest, TheWinnerTakesTheFirstRow)
{
    struct Case
    {
        bool playerWon;
        bool playerInFirstRow;
    };
    for (Case c : {Case{true, true}, Case{false, false}})
    {
        // Both slots go back to the marker, so each case is judged by its own call alone.
        first->texture = second->texture = &keep;
        tw.store.SetInt(SaveKeys::kAvatarIndex, 2);
        GameHelper::SetAvatars(ui, &opponent, avatars, c.playerWon);
        RawImage* playerRow = c.playerInFirstRow ? first : second;
        RawImage* opponentRow = c.playerInFirstRow ? second : first;
        EXPECT_EQ(playerRow->texture, &a2) << "player won: " << c.playerWon;
        EXPECT_EQ(opponentRow->texture, &opponent) << "player won: " << c.playerWon;
    }
}

TEST_F(SetAvatarsTest, AnOpponentWithoutAvatarGetsARandomOneOrKeepsThePicture)
{
    // The seed makes the draw repeatable; the check accepts any of the three, so it does not
    // depend on which one comes up.
    TheRandom().Seed(3);
    GameHelper::SetAvatars(ui, nullptr, avatars, true);
    EXPECT_TRUE(second->texture == &a0 || second->texture == &a1 || second->texture == &a2);

    second->texture = &keep;
    GameHelper::SetAvatars(ui, nullptr, {}, true);
    EXPECT_EQ(second->texture, &keep) << "no avatars to draw from: the slot keeps its picture";
}

TEST_F(SetAvatarsTest, AnAvatarIndexOutsideTheListLeavesThePlayerSlotAlone)
{
    // Just below the list, the first index past its three entries, and far beyond.
    for (int index : {-1, 3, 100})
    {
        first->texture = &keep;
        tw.store.SetInt(SaveKeys::kAvatarIndex, index);
        GameHelper::SetAvatars(ui, &opponent, avatars, true);
        EXPECT_EQ(first->texture, &keep) << "AvatarIndex " << index;
    }
}

TEST_F(SetAvatarsTest, MissingSlotsAreSkipped)
{
    // Two ways to be missing: a null slot, and a slot whose object is destroyed while the UI still
    // refers to it.
    ui->inGameUI.gameOver.firstPlayerAvatarPlaceholder = nullptr;
    tw.world.Destroy(&second->gameObject());
    tw.RunFrames(1);
    GameHelper::SetAvatars(ui, &opponent, avatars, true);   // must not touch either slot
    // A missing UIManager must be tolerated too; returning at all is the check.
    GameHelper::SetAvatars(nullptr, &opponent, avatars, true);
}
