#version 330 core
// Depth of shadow casters as the light sees them, every shadow map in one draw: instance i draws
// into map i % _CascadeCount (the maps lie side by side in one texture, the viewport spans them
// all), kept to that map's part. Instanced draws of one mesh give each object its placement in
// a_instanceToWorld, advancing once per _CascadeCount instances.

in vec3 a_position;
in mat4 a_instanceToWorld;

uniform mat4 _ObjectToWorld;
uniform int _Instanced;   // 1: the placement is a_instanceToWorld, 0: _ObjectToWorld
uniform mat4 _WorldToLightClip[4];
uniform int _CascadeCount;

// The map's own clip-space x and w: beyond x = -w and w lie the neighbouring maps. Clip planes
// keep a draw to its map where the context has them; OpenGL ES has none, and the fragment
// shader discards what falls outside instead.
out vec2 v_mapXW;
#ifndef GL_ES
out float gl_ClipDistance[2];
#endif

void main()
{
    int cascade = gl_InstanceID % _CascadeCount;
    mat4 toWorld = _Instanced != 0 ? a_instanceToWorld : _ObjectToWorld;
    vec4 clip = _WorldToLightClip[cascade] * (toWorld * vec4(a_position, 1.0));
    v_mapXW = clip.xw;
#ifndef GL_ES
    gl_ClipDistance[0] = clip.w + clip.x;
    gl_ClipDistance[1] = clip.w - clip.x;
#endif
    float n = float(_CascadeCount);
    clip.x = (clip.x + clip.w * float(2 * cascade + 1)) / n - clip.w;
    gl_Position = clip;
}
