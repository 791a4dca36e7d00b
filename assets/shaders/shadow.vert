#version 330 core
// Depth of shadow casters as the light sees them.

in vec3 a_position;

uniform mat4 _ObjectToWorld;
uniform mat4 _WorldToLightClip;

void main()
{
    gl_Position = _WorldToLightClip * (_ObjectToWorld * vec4(a_position, 1.0));
}
