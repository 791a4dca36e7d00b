/*
 * Loads a one-object scene holding the component and checks that the renderer's shadow distance
 * has changed by the time the load returns, with no frame run.
 */
#include "effects/ShadowDistance.h"

#include "support/TestWorld.h"

#include <gtest/gtest.h>

TEST(ShadowDistance, SetsTheRenderersShadowDistanceWhenCreated)
{
    struct Case
    {
        const char* name;
        bool setField;
        float value;
        float expected;
    };
    for (const Case c : {Case{"default", false, 0.0f, 2000.0f}, Case{"designer value", true, 350.5f, 350.5f}})
    {
        SCOPED_TRACE(c.name);
        TestWorld tw;
        // Differs from both expected values, so a component that does nothing fails either case.
        tw.renderer->SetShadowDistance(50.0f);
        tw.world.SetBuildList({{"Scene", [&]
                                {
                                    auto* s =
                                        tw.world.CreateObject("Shadows")->AddComponent<ShadowDistance>();
                                    // Left unset in the first case, so 2000 must come from the
                                    // component's own default.
                                    if (c.setField)
                                        s->shadowDistance = c.value;
                                }}});
        tw.world.LoadSceneNow(0);
        EXPECT_EQ(tw.renderer->ShadowDistance(), c.expected) << "at creation, before any frame";
    }
}
