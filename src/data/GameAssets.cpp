#include "data/GameAssets.h"

#include "platform/Render.h"

void GameAssets::Fields(FieldVisitor& v)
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

GameAssets* FindGameAssets()
{
    return TheResources().Find<GameAssets>(GameAssets::kResourceName);
}
