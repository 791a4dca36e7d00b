#pragma once
// Scene objects, their transforms and their components.
//
// A GameObject has a name, a tag, an active flag, a parent chain, a transform and components.
// Components are plain classes with public designer fields (listed in Fields) and the engine
// entry points below. Objects live in the World (see Engine.h) or, as templates, in the
// packaged resources; templates never receive entry-point calls.

#include "platform/Fields.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class GameObject;
class Sequence;
class World;

class Transform
{
public:
    explicit Transform(GameObject& owner) : owner(owner) {}

    glm::vec3 localPosition{0.0f};
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale{1.0f};

    GameObject& gameObject() const { return owner; }
    Transform* Parent() const;

    glm::mat4 LocalMatrix() const;
    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& world);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& world);
    glm::vec3 LossyScale() const;

    // Degrees, each in [0, 360).
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World axes of the object's frame: +X right, +Y up, +Z forward.
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    glm::vec3 Forward() const;

    // Turns the forward axis towards a world point, keeping up as close to worldUp as possible.
    void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = glm::vec3(0, 1, 0));
    // Rotates by Euler angles (degrees) in the object's own frame.
    void Rotate(const glm::vec3& eulerDegrees);
    // Rotates about an axis given in the object's own frame.
    void Rotate(const glm::vec3& localAxis, float degrees);

    // Point conversions, scale included.
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;

private:
    GameObject& owner;
};

class Component
{
public:
    Component() = default;
    // A copy takes the designer fields only; run-time ties (owner, sequences) stay with the original.
    Component(const Component& other) : enabled(other.enabled) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    bool enabled = true;

    GameObject& gameObject() const { return *owner; }
    Transform& transform() const;
    bool HasOwner() const { return owner != nullptr; }
    // Enabled and its object active in hierarchy.
    bool IsActiveAndEnabled() const;

    // Engine entry points.
    virtual void OnCreate() {}        // when the component's object is created (scene build, template copy)
    virtual void OnSceneStart() {}    // once, before the first physics step or frame the component takes part in
    virtual void OnFrame() {}         // every frame
    virtual void OnPhysicsStep() {}   // every fixed physics step
    virtual void OnLateFrame() {}     // after all frame steps and timed sequences
    virtual void OnAfterRender() {}   // after the cameras have rendered
    virtual void OnDestroy() {}       // when the object is destroyed (end of frame) or its scene unloaded

    // Designer fields, in order; the base has none.
    virtual void Fields(FieldVisitor&) {}
    // A copy of this component's designer fields (for template copies).
    virtual std::unique_ptr<Component> Clone() const = 0;
    // The kind's name as content files name it.
    virtual const char* KindName() const = 0;
    // Which of the per-frame entry points the kind overrides (EntryPoint bits): the engine calls
    // only those. A kind written without ComponentOf answers all of them.
    virtual unsigned EntryPoints() const;

    // Timed sequences owned by this component. The first part runs at once, inside this call.
    void StartSequence(Sequence sequence);
    void StopAllSequences();

private:
    friend class GameObject;
    friend class World;
    GameObject* owner = nullptr;
    bool started = false;
    unsigned entryPoints = 0;   // EntryPoints(), asked once when the world takes the component
};

// The per-frame entry points, as bits of Component::EntryPoints.
enum EntryPoint : unsigned
{
    kOnSceneStart = 1u << 0,
    kOnPhysicsStep = 1u << 1,
    kOnFrame = 1u << 2,
    kOnLateFrame = 1u << 3,
    kOnAfterRender = 1u << 4,
    kAllEntryPoints = (1u << 5) - 1,
};

// The entry points kind T (or a base between it and Component) declares itself: taking the
// address of one it inherits unchanged names Component's. Known when the kind is compiled, so a
// frame skips the rest without asking each component.
template <class T>
constexpr unsigned EntryPointsOf()
{
    using Base = void (Component::*)();
    return (std::is_same_v<decltype(&T::OnSceneStart), Base> ? 0u : kOnSceneStart) |
           (std::is_same_v<decltype(&T::OnPhysicsStep), Base> ? 0u : kOnPhysicsStep) |
           (std::is_same_v<decltype(&T::OnFrame), Base> ? 0u : kOnFrame) |
           (std::is_same_v<decltype(&T::OnLateFrame), Base> ? 0u : kOnLateFrame) |
           (std::is_same_v<decltype(&T::OnAfterRender), Base> ? 0u : kOnAfterRender);
}

// Gives a component kind its copy, its name and its entry points.
// `class CarController : public ComponentOf<CarController>`. A kind is the last class of its
// line: one derived from it would be copied as the base and called on the base's entry points.
template <class T>
class ComponentOf : public Component
{
public:
    std::unique_ptr<Component> Clone() const override { return std::make_unique<T>(static_cast<const T&>(*this)); }
    const char* KindName() const override { return T::kKindName; }
    unsigned EntryPoints() const override { return EntryPointsOf<T>(); }
};

class GameObject
{
public:
    explicit GameObject(std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag;
    Transform transform{*this};

    bool ActiveSelf() const { return active; }
    bool ActiveInHierarchy() const;
    void SetActive(bool value);

    GameObject* Parent() const { return parent; }
    const std::vector<GameObject*>& Children() const { return children; }
    // Re-parents; with keepWorld the world placement is kept, otherwise the local one.
    void SetParent(GameObject* newParent, bool keepWorld = true);
    GameObject* FindChild(const std::string& childName) const;   // direct children only
    GameObject* FindDescendant(const std::string& path) const;   // "a/b/c" below this object

    template <class T>
    T* AddComponent()
    {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    Component* AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <class T>
    T* GetComponent() const
    {
        for (const auto& c : components)
            if (T* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const
    {
        if (T* t = GetComponent<T>())
            return t;
        for (GameObject* child : children)
            if (T* t = child->GetComponentInChildren<T>())
                return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out) const
    {
        for (const auto& c : components)
            if (T* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        for (GameObject* child : children)
            child->GetComponentsInChildren(out);
    }
    // Removes a component now (its OnDestroy runs); used for kinds a car template may carry but must not keep.
    void RemoveComponent(Component* component);
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

    bool IsDestroyed() const { return destroyed; }
    bool IsTemplate() const { return world == nullptr; }
    // Survives scene loads (with its children).
    bool surviveSceneLoad = false;

private:
    friend class World;
    friend class Transform;
    Component* Attach(std::unique_ptr<Component> component);

    bool active = true;
    bool destroyed = false;
    GameObject* parent = nullptr;
    std::vector<GameObject*> children;
    std::vector<std::unique_ptr<Component>> components;
    World* world = nullptr;   // null for templates
};

// Liveness of optional references: assigned, not destroyed, still known to the engine.
// A destroyed object's memory is kept until the next scene load, so within a scene a stale
// pointer is always answered false. Across a load it is freed and its address may hold a new
// object: a survivor must not keep raw pointers into the scene it outlives.
bool IsLive(const GameObject* object);
bool IsLive(const Component* component);
