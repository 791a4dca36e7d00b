#pragma once
// Builds low-poly meshes from a few primitive shapes. Every face is flat shaded (its own vertices
// with the face's normal), which is the look the game's models are drawn for.

#include "platform/Render.h"

#include <glm/glm.hpp>

#include <memory>
#include <vector>

namespace Generated
{
// One cross-section of a loft, at a place along the model's length (+Z is the front).
struct Station
{
    float z;
    float bottom;       // height of the lower edge
    float top;          // height of the upper edge
    float halfBottom;   // half width at the lower edge
    float halfTop;      // half width at the upper edge
};

class MeshBuilder
{
public:
    // UVs of boxes and lofts: 0 = each face spans the picture once; > 0 = world units per picture
    // repeat, so a texture keeps its scale on long pieces.
    float uvUnit = 0.0f;
    // Added to every corner: builds a shape somewhere else than around the origin.
    glm::vec3 origin{0.0f};

    void Box(const glm::vec3& centre, const glm::vec3& size);
    // A solid through the stations in order (front to back or back to front), closed at both ends.
    void Loft(const std::vector<Station>& stations);
    // A cylinder around the X axis, closed at both ends.
    void CylinderX(const glm::vec3& centre, float radius, float width, int segments);
    // A cylinder around the Z axis, closed at both ends.
    void CylinderZ(const glm::vec3& centre, float radius, float length, int segments);
    // A cone from a round base at `base` to a point `length` along -Z (exhaust flames).
    void ConeBackward(const glm::vec3& base, float radius, float length, int segments);
    // A round shell about a line running back along -Z from `base`: `profile` holds (distance back,
    // radius) from the base on, in order. Open at both ends; the picture's v runs from `v0` at the
    // first ring to `v1` at the last, u once round (exhaust flames that fade towards the tip).
    // `lobes` > 0 ripples the rim into that many tongues, each ring's a little further round, and
    // `lobeDepth` is their share of the radius.
    void LatheBackward(const glm::vec3& base, const std::vector<glm::vec2>& profile, int segments, float v0,
                       float v1, int lobes = 0, float lobeDepth = 0.0f);
    // A cone standing up from a round base (tree crowns).
    void ConeUp(const glm::vec3& base, float radius, float height, int segments);
    // A flat star of `points` spokes facing ±X: a wheel's rim seen from the side.
    void RimX(const glm::vec3& centre, float radius, float hub, int points, float side);
    // A flat disc lying on the ground, facing up.
    void DiscUp(const glm::vec3& centre, float radius, int segments);
    // A vertical quad facing -Z / +Z (banners, signs), UV 0..1 across it.
    void PanelZ(const glm::vec3& centre, float width, float height);

    // A face of four corners in order around it; the normal follows from the corners.
    void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d);
    void Quad(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
              const glm::vec2& ua, const glm::vec2& ub, const glm::vec2& uc, const glm::vec2& ud);
    void Triangle(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
    // The same, wound so that the face's normal points along `direction`.
    void QuadToward(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, const glm::vec3& direction);
    void TriangleToward(const glm::vec3& a, glm::vec3 b, glm::vec3 c, const glm::vec3& direction);

    bool Empty() const { return vertices.empty(); }
    std::unique_ptr<Mesh> Make();

private:
    glm::vec2 PlanarUv(const glm::vec3& p, const glm::vec3& normal) const;

    std::vector<Mesh::Vertex> vertices;
    std::vector<unsigned int> indices;
};
}   // namespace Generated
