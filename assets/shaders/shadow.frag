#version 330 core
// Depth only; the colour is never written. Without clip planes (OpenGL ES) a fragment beyond
// its own map's part is dropped here.

in vec2 v_mapXW;

void main()
{
#ifdef GL_ES
    if (abs(v_mapXW.x) > v_mapXW.y)
        discard;
#endif
}
