/*
 * Keeps the tree of scene objects and works out placements from it on demand. A transform stores
 * only local values; world values are computed at each call by walking up the parents, so nothing
 * has to be refreshed when an ancestor moves, and the world setters convert back into the parent's
 * frame. Two process-wide registries back IsLive: the GameObject constructor and Attach enter
 * pointers, the destructor and RemoveComponent take them out.
 */
#include "platform/Object.h"

#include "platform/Engine.h"
#include "platform/MathUtil.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <unordered_set>

// Every object and component the engine knows. A reference is live only while its target is
// registered here and not destroyed; stale pointers are never dereferenced for the test.
static std::unordered_set<const GameObject*>& LiveObjects()
{
    static std::unordered_set<const GameObject*> set;
    return set;
}
static std::unordered_set<const Component*>& LiveComponents()
{
    static std::unordered_set<const Component*> set;
    return set;
}

bool IsLive(const GameObject* object)
{
    // The registry is asked before IsDestroyed because that call reads the object, whose memory
    // may be gone once it has left the set.
    return object != nullptr && LiveObjects().count(object) != 0 && !object->IsDestroyed();
}

bool IsLive(const Component* component)
{
    // Components of a destroyed object can stay registered until it is freed, so the owner's flag
    // is tested too.
    return component != nullptr && LiveComponents().count(component) != 0 && component->HasOwner() &&
           !component->gameObject().IsDestroyed();
}

// ---------------------------------------------------------------- Transform

Transform* Transform::Parent() const
{
    GameObject* p = owner.Parent();
    return p ? &p->transform : nullptr;
}

glm::mat4 Transform::LocalMatrix() const
{
    // Scale is applied to a point first, then rotation, then translation: with scale 2, no
    // rotation and position x = 5, local x = 1 lands at 7.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

glm::mat4 Transform::LocalToWorldMatrix() const
{
    const Transform* p = Parent();
    return p ? p->LocalToWorldMatrix() * LocalMatrix() : LocalMatrix();
}

glm::mat4 Transform::WorldToLocalMatrix() const
{
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::Position() const
{
    const Transform* p = Parent();
    return p ? p->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world)
{
    const Transform* p = Parent();
    localPosition = p ? p->InverseTransformPoint(world) : world;
}

glm::quat Transform::Rotation() const
{
    const Transform* p = Parent();
    return p ? glm::normalize(p->Rotation() * localRotation) : localRotation;
}

void Transform::SetRotation(const glm::quat& world)
{
    const Transform* p = Parent();
    localRotation = p ? glm::normalize(glm::inverse(p->Rotation()) * world) : glm::normalize(world);
}

glm::vec3 Transform::LossyScale() const
{
    const Transform* p = Parent();
    // Multiplied axis by axis without regard to rotation, so it is approximate under an unevenly
    // scaled parent: scale (2, 1, 1) above an unscaled child turned 90 degrees about Y still
    // reports x = 2, though the child's x axis lies along the parent's z.
    return p ? p->LossyScale() * localScale : localScale;
}

glm::vec3 Transform::EulerAngles() const
{
    return EulerFromQuat(Rotation());
}

void Transform::SetEulerAngles(const glm::vec3& degrees)
{
    SetRotation(QuatFromEuler(degrees));
}

glm::vec3 Transform::LocalEulerAngles() const
{
    return EulerFromQuat(localRotation);
}

void Transform::SetLocalEulerAngles(const glm::vec3& degrees)
{
    localRotation = QuatFromEuler(degrees);
}

glm::vec3 Transform::Right() const
{
    return glm::rotate(Rotation(), glm::vec3(1, 0, 0));
}

glm::vec3 Transform::Up() const
{
    return glm::rotate(Rotation(), glm::vec3(0, 1, 0));
}

glm::vec3 Transform::Forward() const
{
    return glm::rotate(Rotation(), glm::vec3(0, 0, 1));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp)
{
    const glm::vec3 dir = worldTarget - Position();
    // A target closer than 1e-6 units gives no usable direction, so the rotation stays as it is.
    if (glm::dot(dir, dir) < 1e-12f)
        return;
    SetRotation(LookRotation(glm::normalize(dir), worldUp));
}

void Transform::Rotate(const glm::vec3& eulerDegrees)
{
    // The turn goes on the right so that it acts in the object's own frame; on the left it would
    // turn about the parent's axes.
    localRotation = glm::normalize(localRotation * QuatFromEuler(eulerDegrees));
}

void Transform::Rotate(const glm::vec3& localAxis, float degrees)
{
    if (glm::dot(localAxis, localAxis) < 1e-12f)
        return;
    localRotation = glm::normalize(localRotation * AngleAxis(degrees, glm::normalize(localAxis)));
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const
{
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const
{
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

glm::vec3 Transform::TransformDirection(const glm::vec3& local) const
{
    return glm::rotate(Rotation(), local);
}

// ---------------------------------------------------------------- Component

Transform& Component::transform() const
{
    return owner->transform;
}

unsigned Component::EntryPoints() const
{
    return kAllEntryPoints;
}

bool Component::IsActiveAndEnabled() const
{
    return enabled && owner && owner->ActiveInHierarchy();
}

void Component::StartSequence(Sequence sequence)
{
    TheWorld().StartSequence(*this, std::move(sequence));
}

void Component::StopAllSequences()
{
    if (HasWorld())
        TheWorld().StopAllSequences(*this);
}

// ---------------------------------------------------------------- GameObject

GameObject::GameObject(std::string objectName) : name(std::move(objectName))
{
    LiveObjects().insert(this);
}

GameObject::~GameObject()
{
    // The components are freed only after this body, so their pointers leave the registry while
    // still valid. Links held by the parent and children are not touched here.
    for (const auto& c : components)
        LiveComponents().erase(c.get());
    LiveObjects().erase(this);
}

bool GameObject::ActiveInHierarchy() const
{
    for (const GameObject* o = this; o; o = o->parent)
        if (!o->active)
            return false;
    return true;
}

void GameObject::SetActive(bool value)
{
    active = value;
}

void GameObject::SetParent(GameObject* newParent, bool keepWorld)
{
    if (newParent == parent || newParent == this)
        return;
    // With A above B above C, putting A under C walks C, B, A and stops; a cycle would make the
    // walks up the parents endless.
    for (const GameObject* p = newParent; p; p = p->parent)
        if (p == this)
            return;   // would make a cycle

    // Read before the links change, since all three are worked out through the old parent.
    const glm::vec3 worldPos = transform.Position();
    const glm::quat worldRot = transform.Rotation();
    const glm::vec3 worldScale = transform.LossyScale();

    if (parent)
    {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    parent = newParent;
    if (parent)
        parent->children.push_back(this);

    if (keepWorld)
    {
        transform.SetPosition(worldPos);
        transform.SetRotation(worldRot);
        // World scale 3 under a parent of scale 2 needs local scale 1.5. An axis the parent scales
        // to 0 takes the world value, to avoid dividing by zero.
        const glm::vec3 parentScale = parent ? parent->transform.LossyScale() : glm::vec3(1.0f);
        transform.localScale = glm::vec3(parentScale.x != 0 ? worldScale.x / parentScale.x : worldScale.x,
                                         parentScale.y != 0 ? worldScale.y / parentScale.y : worldScale.y,
                                         parentScale.z != 0 ? worldScale.z / parentScale.z : worldScale.z);
    }
}

GameObject* GameObject::FindChild(const std::string& childName) const
{
    for (GameObject* c : children)
        if (c->name == childName)
            return c;
    return nullptr;
}

GameObject* GameObject::FindDescendant(const std::string& path) const
{
    // For "a/b" the first pass finds child "a" and moves start to 2, the second finds "b" and
    // ends. A missing part makes the result null, and among children of equal name the first in
    // the list wins.
    const GameObject* at = this;
    size_t start = 0;
    while (at && start <= path.size())
    {
        const size_t slash = path.find('/', start);
        const std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        at = at->FindChild(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return const_cast<GameObject*>(at);
}

Component* GameObject::Attach(std::unique_ptr<Component> component)
{
    Component* raw = component.get();
    // Owner and registration are set before the world is told, so its hook is handed a component
    // that already has both.
    raw->owner = this;
    components.push_back(std::move(component));
    LiveComponents().insert(raw);
    if (world)
        world->OnComponentAdded(raw);
    return raw;
}

void GameObject::RemoveComponent(Component* component)
{
    auto it = std::find_if(components.begin(), components.end(),
                           [component](const std::unique_ptr<Component>& c) { return c.get() == component; });
    if (it == components.end())
        return;
    // The world is told while the component is still owned and registered. A template has no world
    // to bury the component, so there the erase below frees it at once.
    if (world)
        world->OnComponentRemoved(component);
    LiveComponents().erase(component);
    // Like a destroyed object, a removed component's memory stays until the scene is unloaded, so
    // a reference some other component still holds is answered "not live" rather than read freed.
    if (world)
        world->Bury(std::move(*it));
    components.erase(it);
}
