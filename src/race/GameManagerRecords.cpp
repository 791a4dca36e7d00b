// The player's bests, kept at the player's finish: the car's records are read from the saved
// progress, KeepBests (data/StripRecords.h) decides what the run beat, and the records go back in
// one write of one key, so they land whole or not at all with the rest of the frame's progress.

#include "race/GameManager.h"

#include "car/CarController.h"
#include "data/SaveKeys.h"
#include "data/StripRecords.h"
#include "platform/Log.h"
#include "platform/Store.h"

#include <string>
#include <vector>

void GameManager::KeepRecords()
{
    newBests = {};
    if (!slipTimed || !playerController || playerController->carId.empty())
        return;

    Store& store = TheStore();
    const std::string key = SaveKeys::CarRecordsKey(playerController->carId);
    std::vector<std::string> problems;
    CarRecords records = ParseCarRecords(store.GetString(key), problems);
    for (const std::string& problem : problems)
        LogWarning("'" + key + "' in the saved progress: " + problem);

    const std::string strip = StripName(slip.finishMetres);
    const auto found = records.find(strip);
    const KeptBests kept =
        KeepBests(found != records.end() ? found->second : StripRecord{}, slip.player, slipTimed);
    newBests = kept.beaten;
    // Written when the run set something, and when a damaged value was read: the parts that could
    // be read are saved in its place, as the store saves a figure it had to repair.
    if (!(newBests.et || newBests.trap || newBests.reaction) && problems.empty())
        return;
    records[strip] = kept.record;
    if (kept.record == StripRecord{})
        records.erase(strip);
    store.SetString(key, CarRecordsJson(records));
}
