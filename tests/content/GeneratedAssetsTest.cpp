// The placeholder pictures, sounds, meshes and materials made by code: every name the content uses
// is registered with something usable behind it, and the ones the player tells apart differ.
#include "app/GeneratedAssets.h"
#include "platform/Audio.h"
#include "platform/Render.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

namespace
{
TEST(ContentGeneratedAssets, EveryNameIsRegisteredWithUsableData)
{
    GeneratedAssets::Register();
    std::vector<std::string> pictures(std::begin(GeneratedAssets::kAvatars),
                                      std::end(GeneratedAssets::kAvatars));
    for (const char* paint : GeneratedAssets::kPaints)
    {
        pictures.push_back(GeneratedAssets::CarMarker(paint));
        EXPECT_NE(TheResources().Find<Material>(GeneratedAssets::PaintMaterial(paint)), nullptr) << paint;
    }
    for (const char* name : {GeneratedAssets::kRoadPicture, GeneratedAssets::kDialFace,
                             GeneratedAssets::kDialArrow, GeneratedAssets::kRoundButton})
        pictures.push_back(name);
    for (const std::string& name : pictures)
    {
        const Texture* t = TheResources().Find<Texture>(name);
        ASSERT_NE(t, nullptr) << name;
        EXPECT_GT(t->width, 0) << name;
        EXPECT_EQ(t->pixels.size(), size_t(t->width) * size_t(t->height) * 4) << name;
    }
    for (const std::string& name : GeneratedAssets::MeshNames())
    {
        const Mesh* m = TheResources().Find<Mesh>(name);
        ASSERT_NE(m, nullptr) << name;
        ASSERT_FALSE(m->indices.empty()) << name;
        EXPECT_EQ(m->indices.size() % 3, 0u) << name;
        for (unsigned int i : m->indices)
            ASSERT_LT(i, m->vertices.size()) << name;
    }
    for (const std::string& name : GeneratedAssets::MaterialNames())
        EXPECT_NE(TheResources().Find<Material>(name), nullptr) << name;
    for (const char* name :
         {GeneratedAssets::kEngineClip, GeneratedAssets::kGearClip, GeneratedAssets::kNitroClip})
    {
        const AudioClip* c = TheResources().Find<AudioClip>(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_GT(c->Length(), 0.05f) << name;
    }
}

TEST(ContentGeneratedAssets, AvatarsMarkersAndSoundsAreDistinct)
{
    GeneratedAssets::Register();
    std::vector<std::string> groups[2];
    groups[0].assign(std::begin(GeneratedAssets::kAvatars), std::end(GeneratedAssets::kAvatars));
    for (const char* paint : GeneratedAssets::kPaints)
        groups[1].push_back(GeneratedAssets::CarMarker(paint));
    for (const auto& names : groups)
        for (size_t i = 0; i < names.size(); ++i)
            for (size_t j = i + 1; j < names.size(); ++j)
                EXPECT_NE(TheResources().Find<Texture>(names[i])->pixels,
                          TheResources().Find<Texture>(names[j])->pixels)
                    << names[i] << " and " << names[j] << " look the same";

    const AudioClip* engine = TheResources().Find<AudioClip>(GeneratedAssets::kEngineClip);
    const AudioClip* gear = TheResources().Find<AudioClip>(GeneratedAssets::kGearClip);
    const AudioClip* nitro = TheResources().Find<AudioClip>(GeneratedAssets::kNitroClip);
    EXPECT_NE(engine->samples, gear->samples);
    EXPECT_NE(engine->samples, nitro->samples);
    EXPECT_NE(gear->samples, nitro->samples);
    EXPECT_LT(gear->Length(), 0.5f) << "a gear change is a short knock";
    // The engine clip loops: its end runs into its start without a jump.
    const int jump = std::abs(int(engine->samples.back()) - int(engine->samples.front()));
    int largestStep = 0;
    for (size_t i = 1; i < engine->samples.size(); ++i)
        largestStep = std::max(largestStep, std::abs(int(engine->samples[i]) - int(engine->samples[i - 1])));
    EXPECT_LE(jump, largestStep);
}

TEST(ContentGeneratedAssets, RegisteringAgainKeepsTheAssetsContentAlreadyPointsAt)
{
    GeneratedAssets::Register();
    const Texture* avatar = TheResources().Find<Texture>(GeneratedAssets::kAvatars[0]);
    const Mesh* wheel = TheResources().Find<Mesh>("car_wheel");
    GeneratedAssets::Register();
    EXPECT_EQ(TheResources().Find<Texture>(GeneratedAssets::kAvatars[0]), avatar);
    EXPECT_EQ(TheResources().Find<Mesh>("car_wheel"), wheel);
}
}   // namespace
