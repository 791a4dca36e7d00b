#version 330 core
// Colour times _MainTex, no lighting: lamps, flames, screens.

in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;

uniform vec4 _Color;
uniform sampler2D _MainTex;

out vec4 fragColor;

void main()
{
    fragColor = _Color * texture(_MainTex, v_uv);
}
