#version 330 core
// UI quads of a world-space canvas: raster pixels of the canvas (y down), placed in the scene by
// _PixelToClip (canvas pixels to world to clip space), already rotated and coloured.

in vec2 a_position;
in vec2 a_uv;
in vec4 a_color;

uniform mat4 _PixelToClip;

out vec2 v_uv;
out vec4 v_color;

void main()
{
    gl_Position = _PixelToClip * vec4(a_position, 0.0, 1.0);
    v_uv = a_uv;
    v_color = a_color;
}
