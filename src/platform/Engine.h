#pragma once
// The engine: the world of scene objects, the frame, the scene list and the services.
//
// One frame, in this order:
//   1. input: pointer and key state, widget events (button handlers run here, between frames)
//   2. scene start of components that have not started yet
//   3. zero or more fixed physics steps (accumulator of scaled time, capped per frame)
//   4. the frame step of every component
//   5. the pending steps of timed sequences
//   6. the late-frame step of every component
//   7. rendering (objects moved in physics steps drawn at the blend of their last two physics
//      poses, SmoothMotion.h), then the after-render step
//   8. deferred destroys, the store's commit of this frame's writes, the pending scene load

#include "platform/Object.h"
#include "platform/Sequence.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class Store;
class Random;
class Renderer;
class AudioDevice;
class Input;
class Resources;
class UISystem;

struct TimeState
{
    float fixedDeltaTime = 0.02f;   // physics step length, seconds of game time
    int maxStepsPerFrame = 8;       // a slow frame runs at most this many steps and drops the rest
    float timeScale = 1.0f;
    float deltaTime = 0.0f;          // scaled time of the current frame
    float unscaledDeltaTime = 0.0f;
    double time = 0.0;               // scaled game time at the start of the current frame
    double unscaledTime = 0.0;
    long frameCount = 0;
    long physicsStepCount = 0;   // physics steps run so far; a step's count while it runs
    bool inPhysicsStep = false;
    double accumulator = 0.0;
};

// A scene in the build list: a name and the code that lays out its objects.
struct SceneDef
{
    std::string name;
    std::function<void()> build;
};

class World
{
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- objects ---
    GameObject* CreateObject(const std::string& name, GameObject* parent = nullptr);
    // A deep copy of a template or scene object: references that point inside the original
    // point into the copy; references to anything outside stay as they are.
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                            GameObject* parent = nullptr);
    // Destroyed at the end of the frame, with its children; IsLive stays true until then.
    void Destroy(GameObject* object);
    // The component alone, also at the end of the frame (GameObject::RemoveComponent is at once).
    void Destroy(Component* component);

    // Live components of a kind (or derived from it), in creation order. Each kind asked for
    // gets a list of its own, made by one look through every component and kept up to date as
    // components come and go, so a question asked every frame costs no search.
    template <class T>
    T* FindObjectOfType() const
    {
        for (const KindList::Entry& e : ListOfKind<T>().items)
            if (e.component && !e.component->gameObject().IsDestroyed())
                return static_cast<T*>(e.cast);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const
    {
        std::vector<T*> out;
        ForEachObjectOfType<T>([&out](T& t) { out.push_back(&t); });
        return out;
    }
    // FindObjectsOfType without the list: f(T&) for each, in the same order. Components that f
    // creates are not visited.
    template <class T, class F>
    void ForEachObjectOfType(F&& f) const
    {
        const KindList& list = ListOfKind<T>();
        const size_t count = list.items.size();
        for (size_t i = 0; i < count; ++i)
            if (const KindList::Entry e = list.items[i];
                e.component && !e.component->gameObject().IsDestroyed())
                f(*static_cast<T*>(e.cast));
    }
    // The first live component whose kind has this name, as content files name kinds: for code
    // that finds a kind it may not include.
    Component* FindComponentOfKind(const std::string& kindName) const;
    GameObject* FindWithTag(const std::string& tag) const;    // active objects only
    GameObject* Find(const std::string& name) const;           // first active object of that name
    const std::vector<GameObject*>& Objects() const { return objects; }

    // --- scenes ---
    void SetBuildList(std::vector<SceneDef> scenes);
    int SceneCount() const { return static_cast<int>(buildList.size()); }
    int BuildIndexOf(const std::string& name) const;            // -1 when unknown
    // Takes effect after the current frame. Unknown scenes are logged and ignored.
    void LoadScene(int buildIndex);
    void LoadScene(const std::string& name);
    void LoadSceneInBackground(const std::string& name);
    // Loads now; for start-up and tests, never from inside a frame.
    void LoadSceneNow(int buildIndex);
    int ActiveSceneIndex() const { return activeScene; }
    const std::string& ActiveSceneName() const;
    bool SceneLoadPending() const { return pendingScene >= 0; }
    long SceneLoadCount() const { return sceneLoads; }

    // --- the frame ---
    // realDelta: wall-clock (or simulated) seconds since the previous frame.
    void RunFrame(float realDelta);
    TimeState time;

    // --- sequences ---
    void StartSequence(Component& owner, Sequence sequence);
    void StopAllSequences(const Component& owner);
    size_t RunningSequenceCount() const;

    // --- services (owned elsewhere; null where a run has none) ---
    Store* store = nullptr;
    Random* random = nullptr;
    Renderer* renderer = nullptr;
    AudioDevice* audio = nullptr;
    Input* input = nullptr;
    Resources* resources = nullptr;
    UISystem* ui = nullptr;   // pointer hit testing and widget events, when installed
    // Called at the start of every frame before anything else; the UI and drivers hook in here.
    std::vector<std::function<void()>> frameStartHooks;
    // Called when a scene is about to be built, the one before it gone: what the new scene starts
    // from (the random draws, the store) is as it will find it.
    std::vector<std::function<void(int buildIndex)>> sceneBuildingHooks;
    // Called after a scene has been built and its objects created.
    std::vector<std::function<void(int buildIndex)>> sceneLoadedHooks;

    // Objects drawn at the blend of their last two physics poses (SmoothMotion.h), in creation order.
    std::vector<class SmoothMotion*> smoothMotion;

    bool quitRequested = false;
    void Quit() { quitRequested = true; }

    // Engine internals used by GameObject.
    void OnComponentAdded(Component* component);
    void OnComponentRemoved(Component* component);
    // Destroys every object now (tests and shutdown).
    void Clear();
    // Keeps a removed component's memory until the scene is unloaded.
    void Bury(std::unique_ptr<Component> component) { componentGraveyard.push_back(std::move(component)); }

private:
    struct Running;
    // The components of one kind: each with the pointer to its kind's part of it.
    struct KindList
    {
        struct Entry
        {
            Component* component;   // null = removed
            void* cast;
        };
        void* (*cast)(Component*) = nullptr;   // the kind's part of a component, or null
        std::vector<Entry> items;
    };
    // A number for each kind ever asked for, the same in every world.
    static size_t NewKindSlot();
    template <class T>
    static size_t KindSlot()
    {
        static const size_t slot = NewKindSlot();
        return slot;
    }
    template <class T>
    const KindList& ListOfKind() const
    {
        const size_t slot = KindSlot<T>();
        if (slot < kindLists.size() && kindLists[slot])
            return *kindLists[slot];
        return AddKindList(slot, [](Component* c) -> void* { return dynamic_cast<T*>(c); });
    }
    const KindList& AddKindList(size_t slot, void* (*cast)(Component*)) const;

    void RunStarts();
    void RunPhysicsSteps();
    void ForEachActive(const std::vector<Component*>& list, void (Component::*entry)());
    void CompactLists();
    // Each per-frame list with the entry points that put a component on it (any, for unstarted).
    struct EntryList
    {
        unsigned entries;
        std::vector<Component*>* list;
    };
    std::array<EntryList, 5> EntryLists();
    // OnComponentRemoved; listsLater leaves the component in the lists for CompactLists, for an
    // object about to be marked destroyed.
    void ForgetComponent(Component* component, bool listsLater);
    void StepSequences();
    void FlushDestroys();
    void UnloadScene();
    void DestroyNow(GameObject* object);
    void BuildScene(int buildIndex);

    std::vector<std::unique_ptr<GameObject>> owned;
    std::vector<GameObject*> objects;      // every live object, in creation order
    std::vector<Component*> components;    // every live component, in creation order (null = removed)
    // The same order, only the components that take part in a frame: those not yet started, and
    // those with each per-frame entry point of their own (Component::EntryPoints).
    std::vector<Component*> unstarted;
    std::vector<Component*> physicsStepping;
    std::vector<Component*> framing;
    std::vector<Component*> lateFraming;
    std::vector<Component*> afterRendering;
    bool listsHaveGaps = false;   // a component was removed since the lists were last compacted
    bool unloading = false;       // UnloadScene is destroying the scene's objects
    mutable std::vector<std::unique_ptr<KindList>> kindLists;   // by KindSlot
    std::vector<GameObject*> pendingDestroy;
    std::vector<Component*> pendingComponentDestroy;   // null = removed meanwhile
    std::vector<std::unique_ptr<GameObject>> graveyard;   // freed at scene unload, so stale pointers stay readable
    std::vector<std::unique_ptr<Component>> componentGraveyard;   // the same for components removed alone
    std::vector<Component*> pendingCreate;   // OnCreate waits while a scene is built or a copy is wired
    int deferCreate = 0;
    void RunPendingCreates(size_t from);
    GameObject* CopyTree(const GameObject& original, GameObject* parent, std::vector<std::pair<const void*, void*>>& map);

    std::vector<std::unique_ptr<Running>> sequences;
    Running* current = nullptr;

    std::vector<SceneDef> buildList;
    int activeScene = -1;
    int pendingScene = -1;
    long sceneLoads = 0;
};

// The world of the running game. Tests make their own and it becomes the current one.
World& TheWorld();
bool HasWorld();
void SetCurrentWorld(World* world);

// Short forms for game code.
inline const TimeState& Time() { return TheWorld().time; }
// Frame time in a frame step, step time in a physics step.
float DeltaTime();
GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent = nullptr);
void Destroy(GameObject* object);
template <class T>
T* FindObjectOfType()
{
    return TheWorld().FindObjectOfType<T>();
}

// Templates: objects that belong to no scene, only copied from. They live for the whole run.
class TemplateLibrary
{
public:
    GameObject* CreateTemplate(const std::string& name, GameObject* parent = nullptr);
    // Components added to templates get no entry-point calls.
    const std::vector<std::unique_ptr<GameObject>>& All() const { return owned; }

private:
    std::vector<std::unique_ptr<GameObject>> owned;
};
TemplateLibrary& Templates();
