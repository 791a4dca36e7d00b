// The time slip screen: opened from the results by its button, it prints both cars' slips side
// by side and draws the chart of the run over the results, which wait beneath it unchanged. While
// the opponent is still on the strip its column shows what it has timed so far and follows it
// frame by frame; the race's own slip (TimeTheRace) takes over once it arrives.

#include "race/GameManager.h"

#include "car/CarController.h"
#include "data/SaveKeys.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "ui/SlipChart.h"
#include "ui/SlipSheet.h"
#include "ui/UIHelper.h"
#include "ui/UIManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using UIHelper::SetText;

namespace
{
std::string ColorTag(const Color& c)
{
    const auto byte = [](float v)
    {
        return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    char tag[24];
    std::snprintf(tag, sizeof tag, "<color=#%02X%02X%02X%02X>", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
    return tag;
}
}   // namespace

bool GameManager::TimeSlipShown() const
{
    return IsLive(currentUIManager) && currentUIManager->inGameUI.timeSlip.IsShown();
}

void GameManager::OpenTimeSlip()
{
    if (!slipTimed || !IsLive(currentUIManager) || TimeSlipShown())
        return;
    InGameUI& ui = currentUIManager->inGameUI;
    // Only the results' root is switched off: every label and button beneath it keeps its state,
    // so Back shows the results exactly as they were.
    UIHelper::Hide(ui.gameOver.mainObject);
    ui.timeSlip.ActivateAll();
    RefreshTimeSlip();
}

void GameManager::CloseTimeSlip()
{
    if (!TimeSlipShown())
        return;
    InGameUI& ui = currentUIManager->inGameUI;
    ui.timeSlip.DisableAll();
    if (IsLive(ui.gameOver.mainObject))
        ui.gameOver.mainObject->SetActive(true);
}

TimeSlip GameManager::SlipAsItStands() const
{
    TimeSlip shown = slip;
    if (!shown.opponent.finished && IsLive(opponentController))
        shown.opponent = SlipSoFar(opponentController->run, FinishMetresOf(*opponentController));
    return shown;
}

void GameManager::RefreshTimeSlip()
{
    if (!TimeSlipShown() || !IsLive(playerController) || !IsLive(opponentController))
        return;
    TimeSlipScreen& screen = currentUIManager->inGameUI.timeSlip;
    const bool mph = TheStore().GetInt(SaveKeys::kIsKmhOrMph) == 1;
    // The results name the player by the nickname; a player who never set one is "You" here.
    std::string playerName = TheStore().GetString(SaveKeys::kNickname);
    if (playerName.empty())
        playerName = "You";
    const TimeSlip shown = SlipAsItStands();
    const SlipSheet sheet = MakeSlipSheet(shown, newBests, mph, playerName, opponentName);
    const SlipChartColors colors;
    const SlipColumns columns = ColumnsOf(sheet, ColorTag(colors.player) + playerName + "</color>",
                                          ColorTag(colors.opponent) + opponentName +
                                              (shown.opponent.finished ? "" : " (running)") + "</color>");
    SetText(screen.title, sheet.title);
    SetText(screen.labels, columns.labels);
    SetText(screen.playerColumn, columns.player);
    SetText(screen.opponentColumn, columns.opponent);
    SetText(screen.margin, sheet.margin);
    SetText(screen.strip, sheet.strip);

    Rect area;
    if (IsLive(screen.chart) && UIScreenRect(*screen.chart, area))
        ShowSlipChart(*screen.chart,
                      DrawSlipChart({area.width, area.height}, playerController->run, opponentController->run,
                                    mph, playerName, opponentName, colors));
}
