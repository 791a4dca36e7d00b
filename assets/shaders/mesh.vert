#version 330 core
// The vertex stage of every mesh shader that brings no .vert of its own. Positions and normals
// go to world space; the fragment stage does the lighting there.
//
// What the renderer gives every mesh program (each only if the program uses it):
//   a_position, a_normal, a_uv                   the mesh's vertices (locations 0, 1, 2)
//   _ObjectToWorld, _ObjectToWorldNormal         the object's placement, or with _Instanced = 1
//   a_instanceToWorld (locations 4 to 7)         each instance's placement (one mesh drawn for
//                                                several objects in one call)
//   _MatrixVP                                    projection x world-to-camera of the camera
//   _WorldSpaceCameraPos, _CameraForward         where the camera is and where it looks
//   _LightDirection, _LightColor, _AmbientColor  the one directional light
//   _ShadowMap, _CascadeCount, _WorldToShadow[4], _CascadeEnds, _ShadowNormalOffsets,
//   _ShadowDistance, _ShadowTexel                the light's shadow maps (see lit.frag)
//   _Color                                       the material's colour
// and the material's floats, vectors (vec4), matrices (mat4) and textures under their own names
// (textures the material lacks are white), with the global textures under theirs.

in vec3 a_position;
in vec3 a_normal;
in vec2 a_uv;
in mat4 a_instanceToWorld;

uniform mat4 _ObjectToWorld;
uniform mat3 _ObjectToWorldNormal;   // inverse transpose of the upper 3x3, for scaled objects
uniform int _Instanced;              // 1: the placement is a_instanceToWorld
uniform mat4 _MatrixVP;              // projection x world-to-camera

out vec3 v_worldPos;
out vec3 v_normal;
out vec2 v_uv;

void main()
{
    mat4 toWorld = _ObjectToWorld;
    mat3 toWorldNormal = _ObjectToWorldNormal;
    if (_Instanced != 0)
    {
        toWorld = a_instanceToWorld;
        toWorldNormal = transpose(inverse(mat3(a_instanceToWorld)));
    }
    vec4 world = toWorld * vec4(a_position, 1.0);
    v_worldPos = world.xyz;
    v_normal = toWorldNormal * a_normal;
    v_uv = a_uv;
    gl_Position = _MatrixVP * world;
}
