#pragma once
// A fixture for tests of the game's packaged content: every template, the catalogue and the
// generated assets loaded as the game loads them, and the catalogue found.

#include "app/GameContent.h"
#include "data/GameAssets.h"
#include "platform/Content.h"

#include <gtest/gtest.h>

class PackagedContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ContentErrors errors;
        ASSERT_TRUE(LoadGameContent(errors)) << FormatContentErrors(errors);
        catalogue = FindGameAssets();
        ASSERT_NE(catalogue, nullptr);
    }

    GameAssets* catalogue = nullptr;
};
