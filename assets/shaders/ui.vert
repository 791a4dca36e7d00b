#version 330 core
// UI quads arrive in window pixels (origin top left, y down), already rotated and coloured.

in vec2 a_position;
in vec2 a_uv;
in vec4 a_color;

uniform vec2 _ScreenSize;

out vec2 v_uv;
out vec4 v_color;

void main()
{
    vec2 ndc = a_position / _ScreenSize * 2.0 - 1.0;
    gl_Position = vec4(ndc.x, -ndc.y, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
