#version 330 core
// A plain copy of the source, for blits without a material and for showing the frame.

in vec2 v_uv;
uniform sampler2D _MainTex;
out vec4 fragColor;

void main()
{
    fragColor = vec4(texture(_MainTex, v_uv).rgb, 1.0);
}
