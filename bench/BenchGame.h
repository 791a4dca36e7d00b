#pragma once
// What the benchmarks of this program share: the game's content, loaded once for the process as
// the game loads it at start-up (build settings, then every template, the catalogue and the
// generated assets), the game's window and its renderer, a drawn frame, and a scene of the game in
// a world wired as the game wires it.

#include "app/Autoplay.h"
#include "platform/Audio.h"
#include "platform/Engine.h"
#include "platform/GLRenderer.h"
#include "platform/Input.h"
#include "platform/Random.h"
#include "platform/Render.h"
#include "platform/Store.h"
#include "platform/UI.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// False, with the refusal in why, when the content does not load.
bool GameContentLoaded(std::string& why);
// The same, with the benchmark skipped for the refusal.
bool GameContentLoaded(benchmark::State& state);

// The game's 1280 x 720 window without vsync, on the display when there is one, else on SDL's
// off-screen driver; null with the reason in error when it cannot be opened.
std::unique_ptr<Window> OpenGameWindow(std::string& error);

// The renderer of `window` with the game's quality levels, set to the level the benchmark's
// argument names, which becomes the benchmark's label; null with the reason in error.
std::unique_ptr<GLRenderer> OpenGameRenderer(Window& window, benchmark::State& state, std::string& error);

// The game's window and its renderer (which goes first, while its context is there).
struct GameScreen
{
    std::unique_ptr<Window> window;
    std::unique_ptr<GLRenderer> renderer;

    // Both, made by OpenGameWindow and OpenGameRenderer; false, with the benchmark skipped for the
    // reason, when either cannot be had.
    bool Open(benchmark::State& state);
    // Frames drawn but not shown before the timing starts, so that uploads and first compiles stay
    // out of the figures.
    void WarmUp(World& world);
    // One 1/60 s frame of `world` drawn, shown in the window and finished on the graphics side.
    void ShowFrame(World& world);
};

// A scene of the game drawn by `renderer` on a fresh in-memory player, with no sound, and with the
// autoplayer at the wheel when given its options.
struct BenchGame
{
    Store store;
    Input input;
    Random random;
    std::unique_ptr<AudioDevice> audio = CreateNullAudioDevice();
    UISystem ui;
    World world;   // the current world from here on
    std::unique_ptr<Autoplay> driver;

    BenchGame(Renderer& renderer, int sceneIndex, uint32_t seed, std::optional<AutoplayOptions> autoplay);
    ~BenchGame();   // clears the world while the services it uses are still there
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

    // The player's car is racing and past second gear: the frames a player spends most of a race in.
    bool AtSpeed() const;
    // Runs frames of 1/60 s until AtSpeed, at most maxFrames of them; returns AtSpeed.
    bool DriveToSpeed(long maxFrames);
};
