#pragma once
// Runs a parsed script (platform/Script.h) against a world, a few commands every frame.
//
// The driver hooks into the world's frame start, before the frame's own steps, so whatever it
// does acts as a player's input between frames would. Each frame it runs commands in order until
// one has to wait, or until one that acts on the game (click, press, release, key, type) has run:
// the game then gets a frame to answer before the next command looks at it. Expectations and
// waits that are already met take no frame of their own.
//
// Time is counted in unscaled game time, so a paused game (time scale 0) does not stall a script.
// An interstitial advert (Ads.h) covers the game as it does in the window: a click or press
// while one shows fails as covered, and "key escape" closes it without reaching the game.
// Nothing here knows the game: widgets are found through designer fields or object names.

#include "platform/Script.h"

#include <string>

class World;
class UISystem;
class Component;
class GameObject;

// What a widget path names: a component, or a whole object (object paths, GameObject fields).
struct WidgetTarget
{
    Component* component = nullptr;
    GameObject* object = nullptr;   // the component's object when component is set
    bool emptyField = false;        // the path exists but every field on it is empty
    bool Found() const { return object != nullptr; }
};

// Field paths are followed from the first component (in creation order) whose designer fields
// hold the path with a live reference at its end; object paths from the first scene root of
// that name that has the descendants.
WidgetTarget ResolveWidgetPath(const World& world, const WidgetPath& path);

class ScriptDriver
{
public:
    enum class State
    {
        Running,
        Finished,   // every command has run
        Failed      // an expectation failed or a wait timed out; see Failure()
    };

    ScriptDriver(World& world, UISystem& ui, Script script);
    ScriptDriver(const ScriptDriver&) = delete;
    ScriptDriver& operator=(const ScriptDriver&) = delete;

    // Adds Step to the world's frame-start hooks; the driver must outlive the world's frames.
    void Install();
    // Runs the commands due in this frame. Called at frame start.
    void Step();

    State GetState() const { return state; }
    bool Done() const { return state != State::Running; }
    // "script FILE line N: <the line>: expected <...>, found <...>", or "" while nothing failed.
    const std::string& Failure() const { return failure; }

private:
    enum class Outcome
    {
        Next,      // done; go on with the next command in this frame
        EndTurn,   // done; the next command waits for the next frame
        Wait,      // not done yet; ask again next frame
        Failed
    };
    Outcome Run(const ScriptCommand& c, double elapsed);
    Outcome Fail(const ScriptCommand& c, const std::string& expected, const std::string& found);
    // Resolves a path that must name something on screen for the pointer to act on.
    Component* PointerTarget(const ScriptCommand& c, bool mustBeVisible, Outcome& outcome);

    World& world;
    UISystem& ui;
    Script script;
    size_t next = 0;
    bool commandStarted = false;
    double commandStart = 0.0;
    bool releaseKey = false;
    Key heldKey = Key::Escape;
    State state = State::Running;
    std::string failure;
};
