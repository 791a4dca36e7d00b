#include "effects/Runner.h"

#include "effects/PoolManager.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Random.h"
#include "platform/Render.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kCopiesPerTemplate = 2;
constexpr float kTileLength = 50.0f;
constexpr float kLayAhead = 100.0f;
constexpr float kHeldAcceleration = 0.15f;
// Above this the speed is left alone in a frame and only clamped (a designer may start higher).
constexpr float kSteeredSpeedLimit = 1.2f;
constexpr float kFieldOfViewPerAcceleration = 10.0f;
constexpr float kMinFieldOfView = 60.0f;
constexpr float kMaxFieldOfView = 80.0f;
}   // namespace

void Runner::Fields(FieldVisitor& v)
{
    v.Field("speed", speed, {0, 1});
    v.Field("acceleration", acceleration, {-10, 10});
    v.Field("cam", cam);
    v.Field("aud", aud);
    v.Field("Tiles", Tiles);
    v.Field("zPos", zPos, kPositionRange);
    v.Field("starTiles", starTiles, {0, 100});
    // Keys of tile templates, handed out from 1 as the scene runs; 0 is none.
    v.Field("prevRand", prevRand, {0, 2147483647});
    v.Field("num", num, {0, 2147483647});
}

void Runner::OnSceneStart()
{
    GameObject* main = TheWorld().FindWithTag("MainCamera");
    cam = main ? main->GetComponent<Camera>() : nullptr;
    aud = gameObject().GetComponent<AudioSource>();

    PoolManager* pool = PoolManager::Instance;
    if (pool == nullptr)
    {
        LogError("Runner: there is no PoolManager in the scene, so no tiles can be laid");
        noPoolLogged = true;
        return;
    }
    for (const GameObject* tile : Tiles)
        if (tile != nullptr)
            pool->CreatePool(*tile, kCopiesPerTemplate);
    for (int i = 0; i < starTiles; ++i)
        LayOneTile();
}

bool Runner::PickTemplate()
{
    // Whether the list holds two different templates decides whether a different one can be found.
    int firstKey = 0;
    bool twoDifferent = false;
    for (const GameObject* tile : Tiles)
    {
        if (tile == nullptr)
            continue;
        const int key = PoolManager::KeyOf(*tile);
        if (firstKey == 0)
            firstKey = key;
        else if (key != firstKey)
        {
            twoDifferent = true;
            break;
        }
    }
    if (!twoDifferent)
    {
        if (!fewTemplatesLogged)
        {
            LogWarning(firstKey == 0 ? "Runner: Tiles holds no template, so no tiles are laid"
                                     : "Runner: Tiles holds only one template, so every tile repeats it");
            fewTemplatesLogged = true;
        }
        num = firstKey;
        return firstKey != 0;
    }
    // Ends with probability 1: at least one pick in every draw differs from prevRand. An empty
    // slot in the list keeps num as it was and so draws again.
    const int count = static_cast<int>(Tiles.size());
    while (num == prevRand)
    {
        const GameObject* tile = Tiles[static_cast<size_t>(TheRandom().Range(0, count))];
        if (tile != nullptr)
            num = PoolManager::KeyOf(*tile);
    }
    return true;
}

void Runner::LayOneTile()
{
    PoolManager* pool = PoolManager::Instance;
    if (pool == nullptr)
    {
        if (!noPoolLogged)
        {
            LogError("Runner: there is no PoolManager in the scene, so no tiles can be laid");
            noPoolLogged = true;
        }
        return;
    }
    if (!PickTemplate())
        return;
    pool->Reuse(num, glm::vec3(0.0f, 0.0f, zPos), glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    prevRand = num;
    zPos += kTileLength;
}

void Runner::OnFrame()
{
    const float dt = DeltaTime();
    if (speed <= kSteeredSpeedLimit)
    {
        const Input* input = TheInput();
        const bool held = input != nullptr && input->pointerHeld;
        acceleration = held ? kHeldAcceleration : -std::sqrt(std::max(speed, 0.0f));
        speed += acceleration * dt;
        if (IsLive(cam))
            cam->fieldOfView = std::clamp(cam->fieldOfView + acceleration * dt * kFieldOfViewPerAcceleration,
                                          kMinFieldOfView, kMaxFieldOfView);
    }
    speed = std::clamp(speed, 0.0f, 1.0f);

    if (IsLive(aud))
    {
        aud->pitch = std::clamp(std::sqrt(10.0f * speed), 1.25f, 3.0f);
        aud->volume = std::clamp(0.3f * speed, 0.5f, 0.7f);
    }

    Transform& self = transform();
    if (zPos < self.Position().z + kLayAhead)
        LayOneTile();

    // Per frame, not per second: the strip's pace follows the frame rate.
    self.SetPosition(self.Position() + glm::vec3(0.0f, 0.0f, speed));
}
