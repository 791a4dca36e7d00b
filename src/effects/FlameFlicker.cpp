#include "effects/FlameFlicker.h"

#include "platform/Engine.h"
#include "platform/Render.h"

#include <algorithm>
#include <cstdint>

void FlameFlicker::Fields(FieldVisitor& v)
{
    v.Field("shortest", shortest, {0, 2});   // shares of the modelled length
    v.Field("longest", longest, {0, 2});
}

void FlameFlicker::OnCreate()
{
    // FNV-1a over the names from the object up: the player's and the rival's flames differ.
    uint32_t seed = 2166136261u;
    for (const GameObject* o = &gameObject(); o; o = o->Parent())
        for (unsigned char c : o->name + "/")
            seed = (seed ^ c) * 16777619u;
    random.Seed(seed);

    if (const MeshRenderer* r = gameObject().GetComponent<MeshRenderer>(); r && r->mesh)
    {
        float z = -1e9f;
        for (const Mesh::Vertex& vertex : r->mesh->vertices)
            z = std::max(z, vertex.position.z);
        if (!r->mesh->vertices.empty())
            nearEnd = z;
    }
    restZ = transform().localPosition.z;
}

void FlameFlicker::OnFrame()
{
    if (DeltaTime() <= 0.0f)
        return;   // paused: the flame holds still
    const float stretch = random.Range(shortest, longest);
    // Scaling along Z moves every point's z by (stretch - 1) * z; the shift keeps the near end.
    transform().localScale.z = stretch;
    transform().localPosition.z = restZ + nearEnd * (1.0f - stretch);
}
