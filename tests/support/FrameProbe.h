#pragma once
// A renderer that draws nothing: each frame it calls `onFrame` with the world as it would be
// drawn, so a test can see where things stand at drawing time.

#include "platform/Render.h"

#include <functional>
#include <string>

class FrameProbe : public Renderer
{
public:
    std::function<void(World&)> onFrame;

    void RenderFrame(World& world) override
    {
        if (onFrame)
            onFrame(world);
    }
    int ScreenWidth() const override { return 640; }
    int ScreenHeight() const override { return 360; }
    RenderTarget* GetTemporary(int, int) override { return nullptr; }
    void ReleaseTemporary(RenderTarget*) override {}
    int TakenTemporaryCount() const override { return 0; }
    void Blit(RenderTarget*, RenderTarget*, Material*, int) override {}
    void SetGlobalTexture(const std::string&, RenderTarget*) override {}
};
