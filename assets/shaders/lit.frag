#version 330 core
// The default material: its colour times its _MainTex, lit by one directional light (Lambert)
// over a constant ambient term, with the light's shadow maps where shadows are on. "unlit"
// materials (lamps, flames, screens, the sky) are drawn by this program too, with _Unlit set:
// their colour times _MainTex, no light.

in vec3 v_worldPos;
in vec3 v_normal;
in vec2 v_uv;

uniform vec4 _Color;
uniform sampler2D _MainTex;          // white when the material has none
uniform vec3 _LightDirection;        // the way the light travels, world space, unit length
uniform vec3 _LightColor;            // colour times intensity
uniform vec3 _AmbientColor;
uniform vec3 _WorldSpaceCameraPos;
uniform vec3 _CameraForward;

// Shadows: up to four maps side by side in one depth texture, each for a slice of the view.
uniform sampler2DShadow _ShadowMap;
uniform int _CascadeCount;           // 0 = no shadows this frame
uniform mat4 _WorldToShadow[4];      // world to the map's texture space ([0,1] in x, y and depth)
uniform vec4 _CascadeEnds;           // far end of each slice, as depth along the camera's forward axis
uniform vec4 _ShadowNormalOffsets;   // world units the look-up moves along the normal (against acne)
uniform float _ShadowDistance;       // shadows fade out just before this depth
uniform vec2 _ShadowTexel;           // 1 / size of the whole depth texture
uniform bool _Unlit;

out vec4 fragColor;

float Shadow(vec3 n)
{
#ifdef NO_SHADOWS
    // Built so for the quality levels that cast none: the look-ups below are most of the program.
    return 1.0;
#else
    if (_CascadeCount <= 0)
        return 1.0;
    float depth = dot(v_worldPos - _WorldSpaceCameraPos, _CameraForward);
    int cascade = 0;
    while (cascade < _CascadeCount - 1 && depth > _CascadeEnds[cascade])
        ++cascade;
    if (depth > _CascadeEnds[_CascadeCount - 1])
        return 1.0;
    vec4 p = _WorldToShadow[cascade] * vec4(v_worldPos + n * _ShadowNormalOffsets[cascade], 1.0);
    vec3 s = p.xyz / p.w;
    float sliceLow = float(cascade) / float(_CascadeCount);
    float sliceHigh = float(cascade + 1) / float(_CascadeCount);
    if (s.y <= 0.0 || s.y >= 1.0 || s.z >= 1.0)
        return 1.0;
    // Four taps half a texel apart, each a 2 x 2 comparison filtered by the hardware: soft edges over
    // 3 x 3 texels. Kept inside this cascade's part of the map.
    float lit = 0.0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
        {
            vec2 at = s.xy + (vec2(x, y) - 0.5) * _ShadowTexel;
            at.x = clamp(at.x, sliceLow + _ShadowTexel.x, sliceHigh - _ShadowTexel.x);
            lit += texture(_ShadowMap, vec3(at, s.z));
        }
    lit *= 0.25;
    float fade = clamp((_ShadowDistance - depth) / (0.1 * _ShadowDistance), 0.0, 1.0);
    return mix(1.0, lit, fade);
#endif
}

void main()
{
    vec4 albedo = _Color * texture(_MainTex, v_uv);
    if (_Unlit)
    {
        fragColor = albedo;
        return;
    }
    vec3 n = normalize(v_normal);
    // Meshes are drawn from both sides: the normal is turned towards the viewer, whatever the
    // winding of the triangles.
    if (dot(n, _WorldSpaceCameraPos - v_worldPos) < 0.0)
        n = -n;
    float lambert = max(dot(n, -_LightDirection), 0.0);
    float shadow = lambert > 0.0 ? Shadow(n) : 1.0;
    vec3 light = _AmbientColor + _LightColor * lambert * shadow;
    fragColor = vec4(albedo.rgb * light, albedo.a);
}
