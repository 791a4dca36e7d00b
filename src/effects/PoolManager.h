#pragma once
// A pool of ready-made copies of template objects, so that the scrolling strip can place tiles
// again and again without creating objects while it runs.
//
// Each template has a queue of copies made once, by CreatePool; Reuse takes the oldest copy,
// activates and places it, and puts it back at the end, so with n copies a copy comes round again
// after n further reuses of its template. The queue is a fixed ring over the copies made at
// warm-up: nothing is allocated and no object is created or destroyed after CreatePool.
//
// Every frame the pool hides each copy that lies more than 25 units behind the main camera (the
// object tagged "MainCamera"); a hidden copy comes back only through Reuse.

#include "platform/Object.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <map>
#include <vector>

class Camera;

class PoolManager : public ComponentOf<PoolManager>
{
public:
    static constexpr const char* kKindName = "PoolManager";

    // The pool other components use: the last one created (null once it is destroyed).
    static inline PoolManager* Instance = nullptr;

    // Designer field, taken at scene start.
    Camera* cam = nullptr;

    // The key of a template: an integer that stays the same for an object while it lives and
    // differs between live objects. Never 0, so a field holding 0 means "no template yet".
    static int KeyOf(const GameObject& object);

    // Makes numberOfObj inactive copies of gameObj under its key; nothing when the key has a
    // queue already.
    void CreatePool(const GameObject& gameObj, int numberOfObj);
    // Takes the oldest copy of the key, activates it, places it (world position, then rotation)
    // and puts it back at the end of its queue. Returns the copy; null (and one log line) when the
    // key has no copies.
    GameObject* Reuse(int gameObjKey, const glm::vec3& position, const glm::quat& orientation);
    GameObject* Reuse(int gameObjKey);

    // The copies of a key, oldest first (the next to be reused first); empty for an unknown key.
    std::vector<GameObject*> CopiesOf(int gameObjKey) const;

    void Fields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnSceneStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    // A first-in-first-out queue whose members never change: `front` walks round the ring.
    struct CopyQueue
    {
        std::vector<GameObject*> copies;
        size_t front = 0;
    };

    GameObject* TakeFront(int gameObjKey);

    std::map<int, CopyQueue> pool;
    bool missingKeyLogged = false;
    bool missingCameraLogged = false;
};
