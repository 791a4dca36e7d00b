#pragma once
// The catalogue: one packaged data asset that carries the cars, avatars, reward tables and
// levels from the menu scene to the race scene. It lives for the whole run; the menu refills it
// at every race launch and the race only reads it.

#include "data/GameHelper.h"
#include "platform/Resources.h"

#include <memory>
#include <vector>

class Texture;

class GameAssets : public Asset
{
public:
    // The name under which the catalogue is packaged.
    static constexpr const char* kResourceName = "GameAssets";

    std::vector<GameHelper::Car> carsList;
    std::vector<GameHelper::Car> opponentCarsList;
    std::vector<Texture*> avatarsList;
    // Shared, not copied: after a launch these are the menu's own records, so a change made
    // through either holder is seen through the other.
    std::shared_ptr<GameHelper::ScoreAndMoneyValues> scoreValues =
        std::make_shared<GameHelper::ScoreAndMoneyValues>();
    std::shared_ptr<GameHelper::ScoreAndMoneyValues> moneyValues =
        std::make_shared<GameHelper::ScoreAndMoneyValues>();
    std::vector<GameHelper::LevelParameters> levels;
    bool randomOpponents = false;

    // A template for the same reason as GameHelper::Car's: the car lists hold car components.
    template <class Visitor>
    void Fields(Visitor& v)
    {
        v.Field("carsList", carsList);
        v.Field("opponentCarsList", opponentCarsList);
        v.Field("avatarsList", avatarsList);
        if (scoreValues)
            v.Field("scoreValues", *scoreValues);
        if (moneyValues)
            v.Field("moneyValues", *moneyValues);
        v.Field("levels", levels);
        v.Field("randomOpponents", randomOpponents);
    }
};

// The packaged catalogue, or null when none is packaged under its name.
GameAssets* FindGameAssets();
