// Template copies: the deep copy and the re-pointing of its references, what is copied with it,
// creation of the copy, and the liveness of destroyed objects.
#include "platform/Engine.h"
#include "platform/Render.h"

#include "support/Recorder.h"
#include "support/TestWorld.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
// Carries one visited number, so a test can tell by value that a component's data came over, and
// by address that the copy has a component of its own.
class Part : public ComponentOf<Part>
{
public:
    static constexpr const char* kKindName = "Part";
    int value = 0;
    void Fields(FieldVisitor& v) override { v.Field("value", value); }
};

// A plain struct rather than a component: it is reached only because an owner passes it to the
// visitor, which then calls this Fields in turn. That makes it the test for references one level
// down.
struct Link
{
    GameObject* target = nullptr;
    Part* part = nullptr;
    void Fields(FieldVisitor& v)
    {
        v.Field("target", target);
        v.Field("part", part);
    }
};

// Puts references two levels deep, in a struct held by value and in a vector of structs, so a path
// such as groups[0].links[1].target has to be followed through both containers.
struct Group
{
    std::string name;
    Link link;
    std::vector<Link> links;
    void Fields(FieldVisitor& v)
    {
        v.Field("name", name);
        v.Field("link", link);
        v.Field("links", links);
    }
};

// Holds every shape of reference a designer field can take.
class Linker : public ComponentOf<Linker>
{
public:
    static constexpr const char* kKindName = "Linker";
    GameObject* self = nullptr;
    GameObject* wheel = nullptr;
    GameObject* external = nullptr;
    // BuildCar leaves this unset, so an empty reference is copied along with the set ones and has
    // to stay empty.
    GameObject* none = nullptr;
    Part* bodyPart = nullptr;
    Part* externalPart = nullptr;
    Linker* selfComponent = nullptr;
    Link nested;
    Link pair[2];
    std::vector<GameObject*> objects;
    std::vector<Part*> parts;
    std::vector<Group> groups;
    Texture* texture = nullptr;

    // What the creation step saw, to show the copy is wired before it runs.
    bool createdWired = false;
    // Not visited by Fields, yet the tests expect a copy to begin from the original's count and
    // add its own creation: 0 + 1 from a template, 1 + 1 from a scene object.
    int creates = 0;

    void Fields(FieldVisitor& v) override
    {
        v.Field("self", self);
        v.Field("wheel", wheel);
        v.Field("external", external);
        v.Field("none", none);
        v.Field("bodyPart", bodyPart);
        v.Field("externalPart", externalPart);
        v.Field("selfComponent", selfComponent);
        v.Field("nested", nested);
        v.Field("pair", pair);
        v.Field("objects", objects);
        v.Field("parts", parts);
        v.Field("groups", groups);
        v.Field("texture", texture);
    }
    void OnCreate() override
    {
        ++creates;
        // Both sides are compared with this very instance, so a copy still holding the original's
        // pointers at this moment gives false. Each run assigns the flag anew, so a value carried
        // over from the original cannot pass for the copy's own.
        createdWired = self == &gameObject() && selfComponent == this;
    }
};

class TemplateTest : public ::testing::Test
{
protected:
    // Must stay declared above the world reference: members are initialised in declaration order,
    // and the reference binds to a member of this object.
    TestWorld tw;
    World& world = tw.world;
    Texture texture;
    GameObject* road = nullptr;
    Part* roadPart = nullptr;

    void SetUp() override
    {
        // Several tests compare the whole journal with an exact list, so entries left by an
        // earlier test would break them.
        RecorderJournal().clear();
        // The road stands outside the Car tree, which makes it and its Part the external targets
        // that a copy must keep pointing at.
        road = world.CreateObject("Road");
        roadPart = road->AddComponent<Part>();
    }

    // Car > Body > Wheel (inactive), with a Linker on Car pointing everywhere. `make` creates
    // the objects (a template or scene objects).
    template <class Make>
    GameObject* BuildCar(Make make)
    {
        GameObject* car = make("Car", nullptr);
        GameObject* body = make("Body", car);
        GameObject* wheel = make("Wheel", body);
        car->tag = "Player";
        body->tag = "Body";
        car->transform.localPosition = {1, 2, 3};
        body->transform.localPosition = {0, 0.5f, 0};
        // The turn and the scale of 2 make the wheel's world position depend on the whole parent
        // chain, not just on a sum of offsets.
        body->transform.localRotation = glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0));
        body->transform.localScale = {2, 2, 2};
        wheel->transform.localPosition = {0.8f, -0.3f, 1.2f};
        wheel->SetActive(false);
        Part* bodyPart = body->AddComponent<Part>();
        bodyPart->value = 7;
        Part* wheelPart = wheel->AddComponent<Part>();
        wheelPart->value = 9;
        wheelPart->enabled = false;
        // Added after the body and wheel parts because its fields take their addresses. The fields
        // are filled only once AddComponent has returned.
        Linker* l = car->AddComponent<Linker>();
        l->self = car;
        l->wheel = wheel;
        l->external = road;
        l->bodyPart = bodyPart;
        l->externalPart = roadPart;
        l->selfComponent = l;
        // The object and the part come from different objects on purpose: each pointer has to be
        // mapped by itself, and a part cannot be derived from the target beside it.
        l->nested = {body, wheelPart};
        l->pair[0] = {road, roadPart};
        l->pair[1] = {wheel, bodyPart};
        // Internal, external and null entries are mixed so that a copy has to keep the order and
        // the empty slot as well as re-point the first and third entries.
        l->objects = {car, road, wheel, nullptr};
        l->parts = {bodyPart, roadPart};
        // One group named "g": its link is {wheel, wheelPart}, links[0] is the external pair
        // {road, roadPart}, and links[1] is the internal pair {car, bodyPart}.
        l->groups = {{"g", {wheel, wheelPart}, {{road, roadPart}, {car, bodyPart}}}};
        l->texture = &texture;
        return car;
    }
};

TEST_F(TemplateTest, CopyPointsInternalReferencesIntoTheCopyAndLeavesExternalOnes)
{
    struct Case
    {
        const char* what;
        bool fromTemplate;
    };
    // Both sources go through the same checks, since Instantiate accepts a live scene object as
    // well as a template. They differ in the original's creation count: 0 for the template, 1 for
    // the scene object.
    for (const Case c : {Case{"template", true}, Case{"scene object", false}})
    {
        SCOPED_TRACE(c.what);
        GameObject* original =
            c.fromTemplate ? BuildCar([](const char* n, GameObject* p) { return Templates().CreateTemplate(n, p); })
                           : BuildCar([this](const char* n, GameObject* p) { return world.CreateObject(n, p); });
        GameObject* copy = world.Instantiate(*original);
        ASSERT_NE(copy, original);
        GameObject* body = copy->FindChild("Body");
        ASSERT_NE(body, nullptr);
        GameObject* wheel = body->FindChild("Wheel");
        ASSERT_NE(wheel, nullptr);
        Part* bodyPart = body->GetComponent<Part>();
        Part* wheelPart = wheel->GetComponent<Part>();
        Linker* l = copy->GetComponent<Linker>();
        ASSERT_TRUE(l && bodyPart && wheelPart);
        // Without this, a copy that shared the original's component would still satisfy the
        // comparisons with bodyPart below.
        EXPECT_NE(bodyPart, original->FindChild("Body")->GetComponent<Part>());

        EXPECT_EQ(l->self, copy);
        EXPECT_EQ(l->wheel, wheel);
        EXPECT_EQ(l->external, road);
        EXPECT_EQ(l->none, nullptr);
        EXPECT_EQ(l->bodyPart, bodyPart);
        EXPECT_EQ(l->externalPart, roadPart);
        EXPECT_EQ(l->selfComponent, l);
        EXPECT_EQ(l->nested.target, body);
        EXPECT_EQ(l->nested.part, wheelPart);
        EXPECT_EQ(l->pair[0].target, road);
        EXPECT_EQ(l->pair[0].part, roadPart);
        EXPECT_EQ(l->pair[1].target, wheel);
        EXPECT_EQ(l->pair[1].part, bodyPart);
        EXPECT_EQ(l->objects, (std::vector<GameObject*>{copy, road, wheel, nullptr}));
        EXPECT_EQ(l->parts, (std::vector<Part*>{bodyPart, roadPart}));
        ASSERT_EQ(l->groups.size(), 1u);
        EXPECT_EQ(l->groups[0].name, "g");
        EXPECT_EQ(l->groups[0].link.target, wheel);
        EXPECT_EQ(l->groups[0].link.part, wheelPart);
        ASSERT_EQ(l->groups[0].links.size(), 2u);
        EXPECT_EQ(l->groups[0].links[0].target, road);
        EXPECT_EQ(l->groups[0].links[0].part, roadPart);
        EXPECT_EQ(l->groups[0].links[1].target, copy);
        EXPECT_EQ(l->groups[0].links[1].part, bodyPart);
        EXPECT_EQ(l->texture, &texture);   // resources are shared
        EXPECT_TRUE(l->createdWired);
        EXPECT_EQ(l->creates, original->GetComponent<Linker>()->creates + 1);   // its own creation, once

        // The original keeps its own references.
        const Linker* ol = original->GetComponent<Linker>();
        // Re-pointing must write only to the copy. Had it written through to the original, these
        // fields would now name the copy.
        EXPECT_EQ(ol->self, original);
        EXPECT_EQ(ol->groups[0].links[1].target, original);
        EXPECT_EQ(ol->creates, c.fromTemplate ? 0 : 1);
    }
}

TEST_F(TemplateTest, CopyTakesNamesTagsActiveFlagsTransformsAndFieldValues)
{
    GameObject* original =
        BuildCar([](const char* n, GameObject* p) { return Templates().CreateTemplate(n, p); });
    // Switched off before copying, so the copy's root has to take over a flag that differs from
    // the body's, which stays on.
    original->SetActive(false);
    GameObject* copy = world.Instantiate(*original);
    GameObject* body = copy->FindChild("Body");
    GameObject* wheel = copy->FindDescendant("Body/Wheel");
    ASSERT_TRUE(body && wheel);
    EXPECT_EQ(copy->name, "Car");
    EXPECT_EQ(copy->tag, "Player");
    EXPECT_EQ(body->tag, "Body");
    EXPECT_FALSE(copy->ActiveSelf());
    EXPECT_TRUE(body->ActiveSelf());
    EXPECT_FALSE(wheel->ActiveSelf());
    EXPECT_EQ(copy->Parent(), nullptr);
    EXPECT_EQ(copy->transform.localPosition, glm::vec3(1, 2, 3));
    EXPECT_EQ(body->transform.localPosition, glm::vec3(0, 0.5f, 0));
    EXPECT_EQ(body->transform.localRotation, original->FindChild("Body")->transform.localRotation);
    EXPECT_EQ(body->transform.localScale, glm::vec3(2, 2, 2));
    // Scaling (0.8, -0.3, 1.2) by 2, turning it 30 degrees about Y and adding the body and car
    // offsets gives about (3.59, 1.9, 4.28). The exact comparison holds because both sides go
    // through the same chain with equal local values.
    EXPECT_EQ(wheel->transform.Position(), original->FindDescendant("Body/Wheel")->transform.Position());
    EXPECT_EQ(body->GetComponent<Part>()->value, 7);
    EXPECT_EQ(wheel->GetComponent<Part>()->value, 9);
    EXPECT_FALSE(wheel->GetComponent<Part>()->enabled);
    EXPECT_TRUE(body->GetComponent<Part>()->enabled);
    // Inactive objects are not found, active copies are.
    EXPECT_EQ(world.FindWithTag("Player"), nullptr);
    // Only the root's own flag changes. The body's flag was on all along, so it can be found by
    // its tag as soon as its parent is active.
    copy->SetActive(true);
    EXPECT_EQ(world.FindWithTag("Player"), copy);
    EXPECT_EQ(world.FindWithTag("Body"), body);
}

TEST_F(TemplateTest, TemplateItselfGetsNoEntryPointsAndTheCopyStartsNextFrame)
{
    std::vector<const Recorder*> calledOn;
    GameObject* t = Templates().CreateTemplate("Runner Template");
    Recorder* onTemplate = t->AddComponent<Recorder>();
    // The action is copied along with the recorder, and so is its captured reference. Calls on the
    // template and on the copy would therefore land in the same vector, told apart by the address
    // of self.
    onTemplate->action = [&calledOn](Recorder& self, const std::string&) { calledOn.push_back(&self); };
    Templates().CreateTemplate("Runner Template Child", t)->AddComponent<Recorder>();
    EXPECT_TRUE(RecorderJournal().empty());

    GameObject* copy = world.Instantiate(*t);
    // Creation runs inside Instantiate, parent before child. The exact list also shows that no
    // start entry has been made before the first frame.
    EXPECT_EQ(RecorderJournal(), (std::vector<std::string>{"Runner Template:create", "Runner Template Child:create"}));
    tw.RunFrames(3);
    Destroy(copy);
    // Destroy only asks for removal, so one more frame has to run before the destroy entry can be
    // counted.
    tw.RunFrames(1);
    EXPECT_TRUE(t->IsTemplate());
    EXPECT_TRUE(std::find(calledOn.begin(), calledOn.end(), onTemplate) == calledOn.end());
    // Every recorded call came from one and the same instance. Calling front() needs a non-empty
    // vector, which the copy's creation has already provided; the child's recorder has no action
    // and adds nothing.
    EXPECT_EQ(std::count(calledOn.begin(), calledOn.end(), calledOn.front()), long(calledOn.size()));
    EXPECT_EQ(std::count(RecorderJournal().begin(), RecorderJournal().end(), "Runner Template:start"), 1);
    EXPECT_EQ(std::count(RecorderJournal().begin(), RecorderJournal().end(), "Runner Template:destroy"), 1);
    EXPECT_EQ(world.FindObjectOfType<Recorder>(), nullptr);   // templates are not in the scene
    Destroy(t);   // refused: templates live for the whole run
    tw.RunFrames(1);
    EXPECT_TRUE(IsLive(t));
}

TEST_F(TemplateTest, PlacedCopyIsInPlaceBeforeItsCreationStep)
{
    GameObject* t = Templates().CreateTemplate("Spawned");
    t->transform.localPosition = {5, 5, 5};
    Recorder* r = t->AddComponent<Recorder>();
    // Starts at (-1, -1, -1), a position no copy here is given, so an action that never ran would
    // fail the check below.
    glm::vec3 seenAtCreate{-1};
    r->action = [&seenAtCreate](Recorder& self, const std::string& entry)
    {
        if (entry == "create")
            seenAtCreate = self.transform().Position();
    };
    GameObject* parent = world.CreateObject("Spawn Point");
    parent->transform.localPosition = {10, 0, 0};
    parent->transform.localScale = {2, 2, 2};
    const glm::quat yaw = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));

    // The position and rotation are in world space and replace the template's (5, 5, 5). Under a
    // parent at (10, 0, 0) with scale 2, world (1, 2, 3) means a local position of (-4.5, 1, 1.5).
    GameObject* placed = world.Instantiate(*t, glm::vec3(1, 2, 3), yaw, parent);
    EXPECT_EQ(placed->Parent(), parent);
    EXPECT_NEAR(glm::distance(placed->transform.Position(), glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    // Has to be checked before the second Instantiate below, whose creation step overwrites the
    // variable through the same captured reference.
    EXPECT_NEAR(glm::distance(seenAtCreate, glm::vec3(1, 2, 3)), 0.0f, 1e-5f);
    // A quaternion and its negation describe the same rotation, so the dot product may be 1 or -1;
    // its absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(placed->transform.Rotation(), yaw)), 1.0f, 1e-5f);

    // With a parent only, the template's local placement is kept under the parent.
    GameObject* underParent = world.Instantiate(*t, parent);
    EXPECT_EQ(underParent->transform.localPosition, glm::vec3(5, 5, 5));
    // The parent's offset plus the scaled local position: 10 + 2 * 5 = 20 on X, and 2 * 5 = 10 on
    // Y and Z.
    EXPECT_NEAR(glm::distance(underParent->transform.Position(), glm::vec3(20, 10, 10)), 0.0f, 1e-5f);
    EXPECT_EQ(std::count(RecorderJournal().begin(), RecorderJournal().end(), "Spawned:create"), 2);
}

TEST_F(TemplateTest, CopyMadeInACreationStepIsCreatedOnceAndReadyWhenInstantiateReturns)
{
    GameObject* bullet = Templates().CreateTemplate("Bullet");
    bullet->AddComponent<Recorder>();
    GameObject* gun = Templates().CreateTemplate("Gun");
    Recorder* gunRecorder = gun->AddComponent<Recorder>();
    bool bulletCreatedFirst = false;
    gunRecorder->action = [bullet, &bulletCreatedFirst](Recorder&, const std::string& entry)
    {
        // The action is called for every entry point, so without this return later entries would
        // make further bullets.
        if (entry != "create")
            return;
        TheWorld().Instantiate(*bullet);
        // Read straight after the inner call returns. It is true only if the bullet's creation ran
        // inside that call instead of waiting for the gun's outer Instantiate to finish.
        bulletCreatedFirst = RecorderJournal().back() == "Bullet:create";
    };
    Templates().CreateTemplate("Gun Sight", gun)->AddComponent<Recorder>();

    world.Instantiate(*gun);
    EXPECT_TRUE(bulletCreatedFirst);
    // The recorder writes its entry before it calls the action, so the gun comes first, then the
    // nested bullet, and the gun's child only after the gun's step has ended.
    EXPECT_EQ(RecorderJournal(), (std::vector<std::string>{"Gun:create", "Bullet:create", "Gun Sight:create"}));
    // The same with a placed copy.
    RecorderJournal().clear();
    // glm's quaternion constructor takes w first, so this is the identity rotation.
    world.Instantiate(*gun, glm::vec3(0), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(RecorderJournal(), (std::vector<std::string>{"Gun:create", "Bullet:create", "Gun Sight:create"}));
}

TEST_F(TemplateTest, DestroyedObjectIsLiveUntilTheEndOfTheFrameItWasAskedIn)
{
    GameObject* t = BuildCar([](const char* n, GameObject* p) { return Templates().CreateTemplate(n, p); });
    GameObject* copy = world.Instantiate(*t);
    GameObject* wheel = copy->FindDescendant("Body/Wheel");
    Part* wheelPart = wheel->GetComponent<Part>();
    Linker* linker = copy->GetComponent<Linker>();

    struct Seen
    {
        // All start false, so the expectations below also fail if the late entry never runs in
        // frame 2.
        bool object = false, child = false, component = false;
    } seenLate;
    Recorder* asker = world.CreateObject("Asker")->AddComponent<Recorder>();
    asker->action = [&](Recorder&, const std::string& entry)
    {
        // The request is made in the frame step and liveness is sampled in the late step of the
        // same frame, which pins removal to a point after both.
        if (entry == "frame" && Time().frameCount == 2)
            Destroy(copy);
        if (entry == "late" && Time().frameCount == 2)
            seenLate = {IsLive(copy), IsLive(wheel), IsLive(wheelPart)};
    };
    tw.RunFrames(1);
    EXPECT_TRUE(IsLive(copy));
    tw.RunFrames(1);
    EXPECT_TRUE(seenLate.object);
    EXPECT_TRUE(seenLate.child);
    EXPECT_TRUE(seenLate.component);
    // These pointers were taken before the destruction. From here on they are only handed to
    // IsLive and Destroy, never dereferenced by the test.
    EXPECT_FALSE(IsLive(copy));
    EXPECT_FALSE(IsLive(wheel));
    EXPECT_FALSE(IsLive(wheelPart));
    EXPECT_FALSE(IsLive(linker));
    EXPECT_TRUE(IsLive(road));
    EXPECT_TRUE(IsLive(t));   // the template is untouched
    // The cast picks the overload: a bare nullptr would fit the object and the component version
    // equally well.
    EXPECT_FALSE(IsLive(static_cast<GameObject*>(nullptr)));
    EXPECT_FALSE(IsLive(static_cast<Component*>(nullptr)));
    Destroy(copy);   // again, and of nothing: no effect
    Destroy(nullptr);
    tw.RunFrames(1);
    EXPECT_TRUE(IsLive(road));
}
}

// A component destroyed on its own while others still point at it (a button whose picture went):
// its memory stays until the scene is unloaded, and every visit of a field that points at it reads
// empty, so nothing looks into a component that is gone (a widget path's walk, a copy's re-pointing).
TEST_F(TemplateTest, AReferenceToAComponentDestroyedAloneReadsEmpty)
{
    GameObject* holder = world.CreateObject("Holder");
    Part* part = holder->AddComponent<Part>();
    // Sits on a different object from the part, so the reference crosses objects and the linker
    // itself is not affected by the destruction.
    Linker* linker = world.CreateObject("Linker")->AddComponent<Linker>();
    // The same part is referenced from a direct field, a nested struct and a vector, to cover each
    // way a visit can reach it.
    linker->externalPart = part;
    linker->nested.part = part;
    linker->parts = {part};
    // Destroys only the component; its holder has to stay live, as the check after the frame
    // confirms.
    world.Destroy(part);
    tw.RunFrames(1);
    ASSERT_TRUE(IsLive(holder));
    EXPECT_FALSE(IsLive(part));

    struct Walk : FieldVisitor
    {
        std::vector<std::string> seen;   // the names of the component fields that held something
        // The pointer arrives by reference, so a visitor may change the field itself, and accepts
        // tells whether a component is of the type the field can hold.
        void ComponentField(const char* name, Component*& value, bool (*accepts)(const Component*)) override
        {
            if (value != nullptr && accepts(value))
                seen.push_back(name);
        }
    } walk;
    linker->Fields(walk);
    EXPECT_TRUE(walk.seen.empty());
    // Checked after the walk: the stored pointer itself is null, not just the value that was shown
    // to the visitor.
    EXPECT_EQ(linker->externalPart, nullptr);
    EXPECT_EQ(linker->nested.part, nullptr);
    // The vector keeps its slot and only the entry becomes null, so the positions of other entries
    // would not shift.
    ASSERT_EQ(linker->parts.size(), 1u);
    EXPECT_EQ(linker->parts[0], nullptr);

    // Copying visits the same fields, so the copy must also end up with an empty reference instead
    // of the destroyed part's address.
    GameObject* copy = world.Instantiate(linker->gameObject());
    EXPECT_EQ(copy->GetComponent<Linker>()->externalPart, nullptr);
}
