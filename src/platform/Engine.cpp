/*
 * Drives the running game: keeps the current world, runs its frames, and creates, copies and
 * destroys its objects, components, timed sequences and scenes. The world owns its objects, while
 * the lists that frames and searches walk hold plain pointers into them. Removal during a frame
 * therefore blanks or marks entries, and the lists are compacted once the passes are over.
 * Creation steps can be held back by a counter, so a copied tree or a new scene is complete before
 * its components run. Destroys and scene loads asked for by game code wait for the end of the
 * frame, in RunFrame, where no list is being walked.
 */
#include "platform/Engine.h"

#include "platform/Audio.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/Render.h"
#include "platform/SmoothMotion.h"
#include "platform/Store.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <unordered_map>
#include <utility>

// Set by the World constructor, so the world made last is the current one. The destructor clears
// it only if it still points at that world; an earlier world does not become current again by
// itself.
static World* gWorld = nullptr;

// Needs a current world and ends the program without one. Code that may run outside a world asks
// HasWorld first, or uses TheRenderer and TheInput, which return null instead.
World& TheWorld()
{
    if (!gWorld)
    {
        std::fprintf(stderr, "dragstrip: no world is running\n");
        std::abort();
    }
    return *gWorld;
}

bool HasWorld()
{
    return gWorld != nullptr;
}

void SetCurrentWorld(World* world)
{
    gWorld = world;
}

float DeltaTime()
{
    const TimeState& t = TheWorld().time;
    return t.inPhysicsStep ? t.fixedDeltaTime : t.deltaTime;
}

GameObject* Instantiate(const GameObject& original, GameObject* parent)
{
    return TheWorld().Instantiate(original, parent);
}

GameObject* Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                        GameObject* parent)
{
    return TheWorld().Instantiate(original, position, rotation, parent);
}

void Destroy(GameObject* object)
{
    TheWorld().Destroy(object);
}

Resources& TheResources()
{
    static Resources resources;
    return resources;
}

TemplateLibrary& Templates()
{
    static TemplateLibrary library;
    return library;
}

// The library owns children as well as roots; a parent is only a link. Unlike World::CreateObject,
// this sets no world on the object and enters it in no world's object list, so Find and
// FindWithTag do not meet it.
GameObject* TemplateLibrary::CreateTemplate(const std::string& name, GameObject* parent)
{
    owned.push_back(std::make_unique<GameObject>(name));
    GameObject* object = owned.back().get();
    if (parent)
        object->SetParent(parent, false);
    return object;
}

Renderer* TheRenderer()
{
    return gWorld ? gWorld->renderer : nullptr;
}

Input* TheInput()
{
    return gWorld ? gWorld->input : nullptr;
}

// ---------------------------------------------------------------- sequences

struct World::Running
{
    // May point at freed memory once the handle is null, so test the handle before reading through
    // it.
    Component* owner = nullptr;
    // Owned by this entry after Sequence::Release and destroyed by hand. Null means the sequence
    // has ended and the entry only waits to be erased.
    Sequence::Handle handle;
    // Set when the sequence is stopped. If that happens from inside its own code, whoever resumed
    // it destroys the coroutine after it suspends, because destroying one that is still executing
    // is undefined.
    bool cancelled = false;
    bool running = false;
    // The frame of the last suspension. StepSequences needs a later frame to resume, so a sequence
    // started in OnFrame of frame 10 is first stepped in frame 11, not later in frame 10.
    long suspendedFrame = -1;
};

void Sequence::promise_type::unhandled_exception()
{
    // Game code throws no exceptions; one escaping a sequence is a programming error.
    std::fprintf(stderr, "dragstrip: exception escaped a timed sequence\n");
    std::abort();
}

// The deadline is in scaled game time, counted from the start of the current frame, so a time
// scale of zero holds the wait. Waiting 0.5 in a frame whose time is 2.0 gives 2.5, and the
// sequence goes on in the first later frame that reaches it.
std::suspend_always Sequence::promise_type::await_transform(WaitSeconds w)
{
    wait = Wait::Until;
    until = TheWorld().time.time + double(w.seconds);
    return {};
}

// Sets no deadline: the frame check in StepSequences is the whole wait.
std::suspend_always Sequence::promise_type::await_transform(NextFrame)
{
    wait = Wait::Frame;
    return {};
}


// Resumes the sequence at once, inside the caller, and leaves the rest to StepSequences. Release
// hands over the coroutine, so each way out of here must either store the handle or destroy it.
void World::StartSequence(Component& owner, Sequence sequence)
{
    Sequence::Handle h = sequence.Release();
    if (!h)
        return;
    // A destroyed owner's sequences have been ended; a new one would run on with nobody to stop it.
    if (owner.HasOwner() && owner.gameObject().IsDestroyed())
    {
        h.destroy();
        return;
    }
    sequences.push_back(std::make_unique<Running>());
    // Stays valid if the sequence starts others while it runs: the vector may reallocate, but each
    // entry has its own heap allocation.
    Running& r = *sequences.back();
    r.owner = &owner;
    r.handle = h;
    Running* previous = current;
    current = &r;
    r.running = true;
    h.resume();
    r.running = false;
    current = previous;
    r.suspendedFrame = time.frameCount;
    if (r.cancelled || h.done())
    {
        h.destroy();
        r.handle = nullptr;
    }
}

// Ends a suspended sequence now and only flags one that is executing. Entries stay in the vector
// with a null handle, because StepSequences may be walking it by index further up the call stack.
void World::StopAllSequences(const Component& owner)
{
    for (auto& r : sequences)
    {
        if (r->owner != &owner || !r->handle)
            continue;
        r->cancelled = true;
        if (!r->running)
        {
            r->handle.destroy();
            r->handle = nullptr;
        }
    }
}

size_t World::RunningSequenceCount() const
{
    size_t n = 0;
    for (const auto& r : sequences)
        if (r->handle && !r->cancelled)
            ++n;
    return n;
}

void World::StepSequences()
{
    const size_t count = sequences.size();   // sequences started during this step wait for the next frame
    for (size_t i = 0; i < count; ++i)
    {
        Running* r = sequences[i].get();
        if (!r->handle || r->cancelled || r->suspendedFrame >= time.frameCount)
            continue;
        const auto& promise = r->handle.promise();
        // The small tolerance lets a wait end in the intended frame when the summed frame times
        // fall a rounding error short of the deadline.
        if (promise.wait == Sequence::promise_type::Wait::Until && time.time + 1e-6 < promise.until)
            continue;
        Running* previous = current;
        current = r;
        r->running = true;
        r->handle.resume();
        r->running = false;
        current = previous;
        r->suspendedFrame = time.frameCount;
        if (r->cancelled || r->handle.done())
        {
            r->handle.destroy();
            r->handle = nullptr;
        }
    }
    // Erased only after the walk, so the indexes above stay right while sequences stop one
    // another.
    sequences.erase(std::remove_if(sequences.begin(), sequences.end(),
                                   [](const std::unique_ptr<Running>& r) { return !r->handle && !r->running; }),
                    sequences.end());
}

// ---------------------------------------------------------------- objects

World::World()
{
    SetCurrentWorld(this);
}

World::~World()
{
    // Done while this world can still be the current one, so that OnDestroy steps may call
    // TheWorld.
    Clear();
    if (gWorld == this)
        gWorld = nullptr;
}

// Ends the sequences first, then destroys the objects, and frees memory last, so an OnDestroy step
// can still read objects destroyed before it. Destroys that were still queued are dropped, since
// their targets go here anyway.
void World::Clear()
{
    for (auto& r : sequences)
        if (r->handle && !r->running)
        {
            r->handle.destroy();
            r->handle = nullptr;
        }
    sequences.clear();
    // Children go with their roots; destroy from the last created so references die young-first.
    std::vector<GameObject*> roots;
    for (GameObject* o : objects)
        if (!o->Parent())
            roots.push_back(o);
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        DestroyNow(*it);
    objects.clear();
    components.clear();
    for (const EntryList& e : EntryLists())
        e.list->clear();
    // The kind lists are emptied but kept: their cast functions let OnComponentAdded go on filling
    // them.
    for (auto& kind : kindLists)
        if (kind)
            kind->items.clear();
    listsHaveGaps = false;
    pendingDestroy.clear();
    pendingComponentDestroy.clear();
    pendingCreate.clear();
    owned.clear();
    graveyard.clear();
    componentGraveyard.clear();
}

GameObject* World::CreateObject(const std::string& name, GameObject* parent)
{
    owned.push_back(std::make_unique<GameObject>(name));
    GameObject* object = owned.back().get();
    object->world = this;
    objects.push_back(object);
    if (parent)
        object->SetParent(parent, false);
    return object;
}

// Enters the component in the lists that concern it, then runs OnCreate or queues it. The entry
// point mask is stored because ForgetComponent uses the same bits to find those lists again; it
// must not change in between.
void World::OnComponentAdded(Component* component)
{
    components.push_back(component);
    component->entryPoints = component->EntryPoints();
    for (const EntryList& e : EntryLists())
        if (component->entryPoints & e.entries)
            e.list->push_back(component);
    for (auto& kind : kindLists)
        if (kind)
            if (void* cast = kind->cast(component))
                kind->items.push_back({component, cast});
    if (deferCreate > 0)
        pendingCreate.push_back(component);
    else
        component->OnCreate();
}

void World::OnComponentRemoved(Component* component)
{
    ForgetComponent(component, false);
}

// Stops the component's sequences, runs OnDestroy, then blanks its entries. They are set to null
// and not erased because a pass may be walking the lists by index, and closing the gap would make
// it skip the next component. Clearing the creation queue keeps OnCreate from running on a
// component already removed.
void World::ForgetComponent(Component* component, bool listsLater)
{
    StopAllSequences(*component);
    component->OnDestroy();
    std::replace(pendingComponentDestroy.begin(), pendingComponentDestroy.end(), component,
                 static_cast<Component*>(nullptr));
    std::replace(pendingCreate.begin(), pendingCreate.end(), component, static_cast<Component*>(nullptr));
    listsHaveGaps = true;
    // A scene being unloaded takes its components out of the lists in one pass at the end: their
    // object is marked destroyed right after this, which every reader of the lists skips.
    if (listsLater)
        return;
    std::replace(components.begin(), components.end(), component, static_cast<Component*>(nullptr));
    for (const EntryList& e : EntryLists())
        if (component->entryPoints & e.entries)
            std::replace(e.list->begin(), e.list->end(), component, static_cast<Component*>(nullptr));
    for (auto& kind : kindLists)
        if (kind)
            for (KindList::Entry& e : kind->items)
                if (e.component == component)
                    e.component = nullptr;
}

void World::RunPendingCreates(size_t from)
{
    // Runs the creation steps queued from `from` on. A creation step may make a copy of its own
    // (a controller making its UI); that copy's steps are queued behind ours and run by a nested
    // call for just its part of the queue, so it is ready when Instantiate returns. Each entry is
    // cleared before it runs, so nothing is created twice however the calls nest.
    for (size_t i = from; i < pendingCreate.size(); ++i)
        if (Component* c = std::exchange(pendingCreate[i], nullptr))
            c->OnCreate();
    // Cuts off just this call's part. With A and B queued from 0, A's OnCreate may copy something
    // that queues X at 2; the nested call starts at 2, runs X and shrinks the queue back to 2, and
    // the outer loop goes on with B.
    if (pendingCreate.size() > from)
        pendingCreate.resize(from);
}

namespace
{
// Points references that lead into the original tree at the matching parts of the copy.
class RemapVisitor : public FieldVisitor
{
public:
    explicit RemapVisitor(const std::vector<std::pair<const void*, void*>>& pairs) : map(pairs.begin(), pairs.end()) {}
    void Field(const char*, GameObject*& value) override { value = static_cast<GameObject*>(Lookup(value)); }
    void ComponentField(const char*, Component*& value, bool (*)(const Component*)) override
    {
        value = static_cast<Component*>(Lookup(value));
    }
    using FieldVisitor::Field;

private:
    // Keys are the addresses of GameObject and Component pointers as CopyTree stored them, and the
    // fields are looked up through the same two types, so the casts back from void are valid. Null
    // stays null, and a pointer not in the map leads outside the original and is kept.
    void* Lookup(void* p) const
    {
        if (!p)
            return p;
        auto it = map.find(p);
        return it == map.end() ? p : it->second;
    }
    std::unordered_map<const void*, void*> map;
};
}

// Copies the object, its components, then its children, recording each original with its copy. Of
// the object itself only name, tag, active flag and local pose are carried over. References are
// left alone here, since one may point at a part not copied yet.
GameObject* World::CopyTree(const GameObject& original, GameObject* parent,
                            std::vector<std::pair<const void*, void*>>& map)
{
    GameObject* copy = CreateObject(original.name, nullptr);
    copy->tag = original.tag;
    copy->active = original.active;
    copy->transform.localPosition = original.transform.localPosition;
    copy->transform.localRotation = original.transform.localRotation;
    copy->transform.localScale = original.transform.localScale;
    if (parent)
        copy->SetParent(parent, false);
    map.emplace_back(&original, copy);
    for (const auto& c : original.Components())
    {
        Component* added = copy->AddComponent(c->Clone());
        map.emplace_back(c.get(), added);
    }
    for (const GameObject* child : original.Children())
        CopyTree(*child, copy, map);
    return copy;
}

// Copies the tree, redirects its inner references, and only then lets OnCreate run, so a creation
// step finds its references already leading into the copy. Inside a scene build or another
// deferring call the counter stays above zero, and the outermost caller runs the queue.
GameObject* World::Instantiate(const GameObject& original, GameObject* parent)
{
    ++deferCreate;
    const size_t firstNew = pendingCreate.size();
    std::vector<std::pair<const void*, void*>> map;
    // Copied without the parent and attached afterwards: if the parent lies inside the original,
    // the unfinished copy must not turn up among the children being walked.
    GameObject* root = CopyTree(original, nullptr, map);
    if (parent)
        root->SetParent(parent, false);
    RemapVisitor remap(map);
    for (size_t i = firstNew; i < pendingCreate.size(); ++i)
        if (pendingCreate[i])
            pendingCreate[i]->Fields(remap);
    --deferCreate;
    if (deferCreate == 0)
        RunPendingCreates(firstNew);
    return root;
}

GameObject* World::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                               GameObject* parent)
{
    ++deferCreate;   // the copy's creation steps see it already in place
    const size_t firstNew = pendingCreate.size();
    // The counter goes from 0 to 1 above, to 2 and back to 1 inside this call, so the inner call
    // leaves the creation steps queued until the pose is set.
    GameObject* root = Instantiate(original, parent);
    root->transform.SetPosition(position);
    root->transform.SetRotation(rotation);
    --deferCreate;
    if (deferCreate == 0)
        RunPendingCreates(firstNew);
    return root;
}

// Only queues the object; FlushDestroys does the work. Templates and objects no longer live are
// ignored, and asking twice queues it once.
void World::Destroy(GameObject* object)
{
    if (!IsLive(object) || object->IsTemplate())
        return;
    if (std::find(pendingDestroy.begin(), pendingDestroy.end(), object) == pendingDestroy.end())
        pendingDestroy.push_back(object);
}

void World::Destroy(Component* component)
{
    // Deferred like objects: a component may ask for its own end inside its own entry point.
    if (!IsLive(component) || component->gameObject().IsTemplate())
        return;
    if (std::find(pendingComponentDestroy.begin(), pendingComponentDestroy.end(), component) ==
        pendingComponentDestroy.end())
        pendingComponentDestroy.push_back(component);
}

// Destroys the subtree now, bottom up. An object already destroyed is passed over, which happens
// when both a parent and its child were queued.
void World::DestroyNow(GameObject* object)
{
    if (object->destroyed)
        return;
    // Children first, then this object.
    const std::vector<GameObject*> kids = object->children;
    for (GameObject* child : kids)
        DestroyNow(child);
    for (const auto& c : object->components)
        ForgetComponent(c.get(), unloading);
    // Set after the OnDestroy steps, so they still see their object as not destroyed.
    object->destroyed = true;
    if (object->parent)
    {
        auto& siblings = object->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), object), siblings.end());
        object->parent = nullptr;
    }
    if (unloading)
        return;   // UnloadScene moves its objects to the graveyard together
    objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
    auto it = std::find_if(owned.begin(), owned.end(),
                           [object](const std::unique_ptr<GameObject>& o) { return o.get() == object; });
    if (it != owned.end())
    {
        // Moved, not freed: queues, lists and game code may still hold the pointer, and the
        // destroyed flag must stay readable until the scene is unloaded.
        graveyard.push_back(std::move(*it));
        owned.erase(it);
    }
}

void World::FlushDestroys()
{
    // A destroy step may ask for more destroys; they are handled in the same flush.
    size_t c = 0, o = 0;
    // Both queues can grow while they are worked through, so the loop goes on until neither has
    // anything new. Indexes are used because growth may move the storage.
    while (c < pendingComponentDestroy.size() || o < pendingDestroy.size())
    {
        for (; c < pendingComponentDestroy.size(); ++c)
            if (Component* component = pendingComponentDestroy[c]; component && IsLive(component))
                component->gameObject().RemoveComponent(component);
        for (; o < pendingDestroy.size(); ++o)
            DestroyNow(pendingDestroy[o]);
    }
    pendingComponentDestroy.clear();
    pendingDestroy.clear();
    CompactLists();
}

// Closes the gaps left by removals. It must run when no list is being walked, and before the
// graveyard is emptied, since the test reads the object of a component that an unload left in
// place.
void World::CompactLists()
{
    if (!listsHaveGaps)
        return;
    listsHaveGaps = false;
    // Removed: nulled, or left in place by an unload with its object marked destroyed.
    const auto gone = [](const Component* c)
    {
        return c == nullptr || c->gameObject().IsDestroyed();
    };
    std::erase_if(components, gone);
    for (const EntryList& e : EntryLists())
        std::erase_if(*e.list, gone);
    for (auto& kind : kindLists)
        if (kind)
            std::erase_if(kind->items, [&gone](const KindList::Entry& e) { return gone(e.component); });
}

// The one table that ties entry points to lists, used for adding, removing, compacting and
// clearing. A new per-frame list needs a row here, or it would be neither filled nor cleaned.
std::array<World::EntryList, 5> World::EntryLists()
{
    return {{{kAllEntryPoints, &unstarted},
             {kOnPhysicsStep, &physicsStepping},
             {kOnFrame, &framing},
             {kOnLateFrame, &lateFraming},
             {kOnAfterRender, &afterRendering}}};
}

size_t World::NewKindSlot()
{
    // Kinds may be first asked for on two threads (content is loaded beside the window).
    static std::atomic<size_t> next{0};
    return next++;
}

// Builds the list on first demand. Slots are shared by all worlds, so a world first asked for slot
// 5 grows to six entries and leaves the others null; hence the null checks elsewhere. A list being
// walked stays put when the vector grows, as each is allocated separately.
const World::KindList& World::AddKindList(size_t slot, void* (*cast)(Component*)) const
{
    if (kindLists.size() <= slot)
        kindLists.resize(slot + 1);
    auto list = std::make_unique<KindList>();
    list->cast = cast;
    for (Component* c : components)
        if (c)
            if (void* p = cast(c))
                list->items.push_back({c, p});
    kindLists[slot] = std::move(list);
    return *kindLists[slot];
}

// Matches the exact name, so a derived kind with a name of its own is not found under its base's
// name, unlike in FindObjectOfType.
Component* World::FindComponentOfKind(const std::string& kindName) const
{
    for (Component* c : components)
        if (c && !c->gameObject().IsDestroyed() && kindName == c->KindName())
            return c;
    return nullptr;
}

GameObject* World::FindWithTag(const std::string& tag) const
{
    for (GameObject* o : objects)
        if (o->tag == tag && !o->destroyed && o->ActiveInHierarchy())
            return o;
    return nullptr;
}

GameObject* World::Find(const std::string& name) const
{
    for (GameObject* o : objects)
        if (o->name == name && !o->destroyed && o->ActiveInHierarchy())
            return o;
    return nullptr;
}

// ---------------------------------------------------------------- scenes

void World::SetBuildList(std::vector<SceneDef> scenes)
{
    buildList = std::move(scenes);
}

int World::BuildIndexOf(const std::string& name) const
{
    for (size_t i = 0; i < buildList.size(); ++i)
        if (buildList[i].name == name)
            return int(i);
    return -1;
}

// Only notes the request, which RunFrame acts on at its end. The last valid request in a frame
// wins, and an invalid one leaves an earlier request standing.
void World::LoadScene(int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= SceneCount())
    {
        LogError("there is no scene at build index " + std::to_string(buildIndex));
        return;
    }
    pendingScene = buildIndex;
}

void World::LoadScene(const std::string& name)
{
    const int index = BuildIndexOf(name);
    if (index < 0)
    {
        LogError("there is no scene named \"" + name + "\"");
        return;
    }
    pendingScene = index;
}

void World::LoadSceneInBackground(const std::string& name)
{
    // Scenes are laid out by code in a moment, so a background load is a load after this frame.
    LoadScene(name);
}

const std::string& World::ActiveSceneName() const
{
    static const std::string none;
    return activeScene >= 0 && activeScene < SceneCount() ? buildList[size_t(activeScene)].name : none;
}

// A flag on an ancestor covers everything below it. A flag on a child alone does not save it from
// an unload, because UnloadScene tests the roots and destroys them with their children.
static bool Survives(const GameObject* o)
{
    for (; o; o = o->Parent())
        if (o->surviveSceneLoad)
            return true;
    return false;
}

void World::UnloadScene()
{
    // Only entries still holding a coroutine have a live owner; a finished or cancelled entry's
    // owner may already be freed (a removed component).
    for (auto& r : sequences)
        if (r->handle && !r->running && r->owner && !Survives(&r->owner->gameObject()))
        {
            r->handle.destroy();
            r->handle = nullptr;
        }
    std::vector<GameObject*> roots;
    for (GameObject* o : objects)
        if (!o->Parent() && !Survives(o))
            roots.push_back(o);
    // The scene's objects leave the object and component lists in one pass each, not one search
    // per object.
    unloading = true;
    for (auto it = roots.rbegin(); it != roots.rend(); ++it)
        DestroyNow(*it);
    unloading = false;
    std::erase_if(objects, [](const GameObject* o) { return o->destroyed; });
    // Stable, so the survivors stay in creation order.
    const auto live = std::stable_partition(
        owned.begin(), owned.end(), [](const std::unique_ptr<GameObject>& o) { return !o->destroyed; });
    std::move(live, owned.end(), std::back_inserter(graveyard));
    owned.erase(live, owned.end());
    FlushDestroys();   // what the OnDestroy steps asked for, and survivors asked to go before the load
    // Has to follow FlushDestroys, whose compaction still reads the destroyed objects. After this,
    // pointers kept to the old scene's objects can no longer be read.
    graveyard.clear();
    componentGraveyard.clear();
    sequences.erase(std::remove_if(sequences.begin(), sequences.end(),
                                   [](const std::unique_ptr<Running>& r) { return !r->handle && !r->running; }),
                    sequences.end());
}

// Expects a valid index, which the callers have checked. Creation steps are held back until the
// whole layout exists, so OnCreate can find any object of the scene whatever the order of
// building. A scene without a build function is simply empty.
void World::BuildScene(int buildIndex)
{
    for (auto& hook : sceneBuildingHooks)
        hook(buildIndex);
    ++deferCreate;
    const size_t firstNew = pendingCreate.size();
    activeScene = buildIndex;
    if (buildList[size_t(buildIndex)].build)
        buildList[size_t(buildIndex)].build();
    --deferCreate;
    if (deferCreate == 0)
        RunPendingCreates(firstNew);
    ++sceneLoads;
    for (auto& hook : sceneLoadedHooks)
        hook(buildIndex);
}

void World::LoadSceneNow(int buildIndex)
{
    if (buildIndex < 0 || buildIndex >= SceneCount())
    {
        LogError("there is no scene at build index " + std::to_string(buildIndex));
        return;
    }
    if (store)
        store->Commit();
    UnloadScene();
    // Also drops a load requested by an OnDestroy step during the unload, so the scene asked for
    // here is the one that stands.
    pendingScene = -1;
    BuildScene(buildIndex);
}

// ---------------------------------------------------------------- the frame

void World::RunStarts()
{
    // Only components that take part in frames are started: one without a per-frame entry point
    // of its own would be marked and called on nothing.
    const size_t count = unstarted.size();
    bool anyStarted = false;
    for (size_t i = 0; i < count; ++i)
    {
        Component* c = unstarted[i];
        if (c && !c->started && !c->gameObject().IsDestroyed() && c->IsActiveAndEnabled())
        {
            c->started = true;
            anyStarted = true;
            if (c->entryPoints & kOnSceneStart)
                c->OnSceneStart();
        }
    }
    if (anyStarted)
        std::erase_if(unstarted, [](const Component* c) { return c == nullptr || c->started; });
}

// Checks each component just before its call, since one earlier in the pass may have disabled or
// removed it. Indexing keeps the walk valid if the list grows.
void World::ForEachActive(const std::vector<Component*>& list, void (Component::*entry)())
{
    const size_t count = list.size();   // components added during the pass wait for their start
    for (size_t i = 0; i < count; ++i)
    {
        Component* c = list[i];
        if (c && c->started && !c->gameObject().IsDestroyed() && c->IsActiveAndEnabled())
            (c->*entry)();
    }
}

// Turns frame time into whole fixed steps and carries the remainder over. With a step of 0.02, a
// frame of 0.05 runs two steps and keeps 0.01; the next such frame has 0.06 and runs three.
void World::RunPhysicsSteps()
{
    time.accumulator += double(time.deltaTime);
    const double step = double(time.fixedDeltaTime);
    if (step <= 0.0)
        return;
    int steps = 0;
    while (time.accumulator + 1e-9 >= step && steps < time.maxStepsPerFrame)
    {
        time.inPhysicsStep = true;
        ++time.physicsStepCount;
        ForEachActive(physicsStepping, &Component::OnPhysicsStep);
        SmoothMotion::AfterPhysicsStep(*this);
        time.inPhysicsStep = false;
        time.accumulator -= step;
        ++steps;
    }
    // A frame too slow for its steps drops the rest instead of spiralling.
    if (time.accumulator >= step)
        time.accumulator = std::fmod(time.accumulator, step);
}

void World::RunFrame(float realDelta)
{
    // Written as a negated comparison so that a NaN becomes zero too, as well as a negative time.
    if (!(realDelta >= 0.0f))
        realDelta = 0.0f;
    realDelta = std::min(realDelta, 0.25f);   // a stall does not throw the cars down the strip
    time.unscaledDeltaTime = realDelta;
    // A negative time scale counts as zero: game time can stand still but not run backwards.
    time.deltaTime = realDelta * std::max(0.0f, time.timeScale);
    time.time += double(time.deltaTime);
    time.unscaledTime += double(realDelta);
    ++time.frameCount;

    for (auto& hook : frameStartHooks)
        hook();
    RunStarts();
    RunPhysicsSteps();
    ForEachActive(framing, &Component::OnFrame);
    StepSequences();
    ForEachActive(lateFraming, &Component::OnLateFrame);
    if (audio)
        audio->Update(*this, time.unscaledDeltaTime);   // sound runs in real time; the audio pause stops it
    if (renderer)
    {
        SmoothMotion::BeforeDrawing(*this);
        renderer->RenderFrame(*this);
        SmoothMotion::AfterDrawing(*this);
    }
    ForEachActive(afterRendering, &Component::OnAfterRender);

    // Comes before the store's commit, so what OnDestroy steps write belongs to this frame's
    // commit.
    FlushDestroys();
    if (input)
        input->EndFrame();
    if (store)
        store->Commit();
    if (pendingScene >= 0)
    {
        const int next = pendingScene;
        // Cleared before the unload, so a load requested while the old scene goes or the new one
        // is created stays pending and happens at the end of the next frame.
        pendingScene = -1;
        UnloadScene();
        BuildScene(next);
    }
}
