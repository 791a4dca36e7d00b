// The quality level a new player starts on, from the context's GL_RENDERER: a software rasteriser
// starts on the software level, anything else on the top one.
#include "app/QualityLevels.h"
#include "platform/GLRenderer.h"

#include <gtest/gtest.h>

#include <string>

TEST(StartingQuality, SoftwareRasterizersStartLowerAndEveryOtherRendererAtTheTop)
{
    const int levels = int(StandardQualityLevels().size());
    const int top = levels - 1;
    struct Case
    {
        const char* renderer;
        bool software;
    };
    for (const Case c : {
             Case{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
             Case{"softpipe", true},
             Case{"Mesa swrast", true},
             Case{"Software Rasterizer", true},
             Case{"LLVMPIPE (LLVM 11.0.1, 128 bits)", true},            // case does not matter
             Case{"zink Vulkan 1.3(llvmpipe (LLVM 15.0.6, 256 bits))", true},   // behind another driver
             // A browser's WebGL drawn by its own software rasteriser, as the page is told of it.
             Case{"ANGLE (Google, Vulkan 1.3.0 (SwiftShader Device (Subzero) (0x0000C0DE)), SwiftShader driver)",
                  true},
             Case{"WebKit WebGL", false},   // the masked name says nothing
             Case{"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},   // LLVM alone is no sign
             Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
             Case{"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
             Case{"virgl (llvmpi)", false},
             Case{"", false},
             Case{"?", false},
         })
    {
        EXPECT_EQ(IsSoftwareRasterizer(c.renderer), c.software) << c.renderer;
        const QualityChoice choice = ChooseStartingQuality(c.renderer, levels);
        EXPECT_EQ(choice.index, c.software ? kSoftwareQualityIndex : top) << c.renderer;
        if (c.software)
        {
            EXPECT_LT(choice.index, top) << "a software rasteriser starts below the top level";
        }
        // The log line names the renderer it judged.
        EXPECT_NE(choice.reason.find(std::string("\"") + c.renderer + "\""), std::string::npos) << choice.reason;
    }
}

TEST(StartingQuality, TheChoiceIsAlwaysALevelOfTheList)
{
    struct Case
    {
        const char* renderer;
        int levels, expected;
    };
    for (const Case c : {Case{"llvmpipe", 1, 0}, Case{"llvmpipe", 0, 0}, Case{"NVIDIA GeForce", 0, 0},
                         Case{"NVIDIA GeForce", 1, 0}, Case{"NVIDIA GeForce", 5, 4}})
        EXPECT_EQ(ChooseStartingQuality(c.renderer, c.levels).index, c.expected)
            << c.renderer << " with " << c.levels << " levels";
}
