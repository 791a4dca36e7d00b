#include "effects/PoolManager.h"

#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/Render.h"

#include <string>
#include <unordered_map>

namespace
{
// How far behind the camera a copy may fall before it is hidden.
constexpr float kHideBehindCamera = 25.0f;
}   // namespace

int PoolManager::KeyOf(const GameObject& object)
{
    // The engine has no numeric identity of its own, so keys are handed out here in order of first
    // use. An object's memory is kept until the next scene load, so within a scene an address never
    // stands for two objects; a later object at a freed address may take the old key, which keeps
    // keys unique among live objects, all that callers rely on.
    static std::unordered_map<const GameObject*, int> keys;
    static int nextKey = 1;
    auto [it, added] = keys.try_emplace(&object, nextKey);
    if (added)
        ++nextKey;
    return it->second;
}

void PoolManager::Fields(FieldVisitor& v)
{
    v.Field("cam", cam);
}

void PoolManager::OnCreate()
{
    Instance = this;
}

void PoolManager::OnSceneStart()
{
    GameObject* main = TheWorld().FindWithTag("MainCamera");
    cam = main ? main->GetComponent<Camera>() : nullptr;
}

void PoolManager::OnDestroy()
{
    if (Instance == this)
        Instance = nullptr;
}

void PoolManager::CreatePool(const GameObject& gameObj, int numberOfObj)
{
    const int key = KeyOf(gameObj);
    if (pool.count(key) != 0)
        return;
    CopyQueue& queue = pool[key];
    if (numberOfObj > 0)
        queue.copies.reserve(static_cast<size_t>(numberOfObj));
    for (int i = 0; i < numberOfObj; ++i)
    {
        GameObject* copy = Instantiate(gameObj);
        copy->SetActive(false);
        queue.copies.push_back(copy);
    }
}

GameObject* PoolManager::TakeFront(int gameObjKey)
{
    auto it = pool.find(gameObjKey);
    if (it == pool.end() || it->second.copies.empty())
    {
        if (!missingKeyLogged)
        {
            LogError("PoolManager: no copies for template key " + std::to_string(gameObjKey) +
                     "; CreatePool must run for a template before it is reused");
            missingKeyLogged = true;
        }
        return nullptr;
    }
    // Taking the front and appending it at the back is one step round the ring.
    CopyQueue& queue = it->second;
    GameObject* copy = queue.copies[queue.front];
    queue.front = (queue.front + 1) % queue.copies.size();
    return copy;
}

GameObject* PoolManager::Reuse(int gameObjKey, const glm::vec3& position, const glm::quat& orientation)
{
    GameObject* copy = TakeFront(gameObjKey);
    if (copy == nullptr)
        return nullptr;
    copy->SetActive(true);
    copy->transform.SetPosition(position);
    copy->transform.SetRotation(orientation);
    return copy;
}

GameObject* PoolManager::Reuse(int gameObjKey)
{
    GameObject* copy = TakeFront(gameObjKey);
    if (copy != nullptr)
        copy->SetActive(true);
    return copy;
}

std::vector<GameObject*> PoolManager::CopiesOf(int gameObjKey) const
{
    std::vector<GameObject*> out;
    auto it = pool.find(gameObjKey);
    if (it == pool.end())
        return out;
    const CopyQueue& queue = it->second;
    for (size_t i = 0; i < queue.copies.size(); ++i)
        out.push_back(queue.copies[(queue.front + i) % queue.copies.size()]);
    return out;
}

void PoolManager::OnFrame()
{
    if (!IsLive(cam))
    {
        if (!missingCameraLogged)
        {
            LogError("PoolManager: no camera tagged \"MainCamera\"; copies behind it are not hidden");
            missingCameraLogged = true;
        }
        return;
    }
    const float line = cam->transform().Position().z;
    for (auto& entry : pool)
        for (GameObject* copy : entry.second.copies)
            if (copy->transform.Position().z + kHideBehindCamera < line)
                copy->SetActive(false);
}
