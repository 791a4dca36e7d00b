/*
 * Builds the table of graphics levels and picks the index to start on from the renderer's name,
 * together with a reason worded for the log.
 */
#include "app/QualityLevels.h"

#include "platform/GLRenderer.h"

#include <algorithm>

std::vector<QualityLevel> StandardQualityLevels()
{
    QualityLevel low{"Low", 0.75f, 0, false, 0.0f, false};
    low.shadowMapSize = 0;
    low.shadowCascades = 0;
    QualityLevel medium{"Medium", 1.0f, 2, true, 60.0f, true};
    medium.shadowMapSize = 1024;
    medium.shadowCascades = 2;
    QualityLevel high{"High", 1.0f, 4, true, 120.0f, true};
    high.shadowMapSize = 2048;
    high.shadowCascades = 3;
    return {low, medium, high};
}

QualityChoice ChooseStartingQuality(const std::string& glRenderer, int levelCount)
{
    // With no levels, levelCount - 1 is -1 and the bound of 0 keeps the index from going negative;
    // three levels give 2.
    const int top = std::max(0, levelCount - 1);
    if (IsSoftwareRasterizer(glRenderer))
        return {std::min(kSoftwareQualityIndex, top),
                "the renderer \"" + glRenderer + "\" draws on the processor"};
    return {top, "the renderer \"" + glRenderer + "\" is no software rasteriser"};
}
