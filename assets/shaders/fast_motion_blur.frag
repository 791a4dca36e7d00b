#version 330 core
// Camera motion blur in two passes, without a depth buffer.
//
// Every pixel is taken to show a surface at one depth: _Distance, as a clip-space depth (1 is the
// far plane, where only turning the camera moves the picture; lower values stand for nearer
// surfaces, which also streak when the camera travels). _CurrentToPreviousViewProjectionMatrix
// carries that point to where it was on the screen a frame ago; the difference is the pixel's
// motion. _MaskTex (white = blur, black = keep sharp) scales it.
//
//   pass 0  at a fraction of the screen: averages the frame along each pixel's motion
//   pass 1  at full size: the sharp frame, crossed over to _BlurTex as the motion grows, so a
//           still camera shows the frame exactly as it was drawn

in vec2 v_uv;
uniform sampler2D _MainTex;
uniform vec4 _MainTex_TexelSize;
uniform sampler2D _BlurTex;
uniform sampler2D _MaskTex;
uniform mat4 _CurrentToPreviousViewProjectionMatrix;
uniform float _Distance;
uniform int _Pass;
out vec4 fragColor;

const int kSamples = 10;
// Longest streak, as a share of the screen: a camera cut or a long frame gives one huge step,
// which would smear the whole picture into one colour.
const float kMaxStreak = 0.05;

// The screen-space motion (0..1 units) of the surface seen at uv since the previous frame.
vec2 Motion(vec2 uv)
{
    vec4 previous = _CurrentToPreviousViewProjectionMatrix * vec4(uv * 2.0 - 1.0, _Distance, 1.0);
    // The first frame has no previous one (an all-zero matrix), and a point that was behind the
    // camera has no place on the previous screen: no motion either way.
    if (previous.w <= 1e-5)
        return vec2(0.0);
    vec2 motion = uv - (previous.xy / previous.w * 0.5 + 0.5);
    float streak = length(motion);
    if (streak > kMaxStreak)
        motion *= kMaxStreak / streak;
    return motion * texture(_MaskTex, uv).r;
}

void main()
{
    vec2 motion = Motion(v_uv);
    if (_Pass == 0)
    {
        // Centred on the pixel, so the streak neither leads nor trails what is drawn sharp. Each
        // tap also steps to another corner of the pixel's footprint in the full-size frame: one
        // linear fetch at the centre would read only a quarter of it and leave stair steps on
        // every edge of the small picture.
        const vec2 corners[4] = vec2[4](vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(1.0, -1.0), vec2(-1.0, 1.0));
        // A quarter of this pass's own pixel, whatever the down-sampling.
        vec2 footprint = 0.25 * vec2(dFdx(v_uv.x), dFdy(v_uv.y));
        vec3 sum = vec3(0.0);
        for (int i = 0; i < kSamples; ++i)
        {
            float t = float(i) / float(kSamples - 1) - 0.5;
            sum += texture(_MainTex, v_uv + motion * t + corners[i % 4] * footprint).rgb;
        }
        fragColor = vec4(sum / float(kSamples), 1.0);
        return;
    }
    // Motion of a pixel or so is invisible; the small blurred picture would only soften it.
    float pixels = length(motion * _MainTex_TexelSize.zw);
    float amount = smoothstep(1.0, 6.0, pixels);
    vec3 sharp = texture(_MainTex, v_uv).rgb;
    // The small picture, enlarged, puts every edge on a grid of its own pixels; reading it along
    // the motion too, over at least one of those pixels, smooths the steps out of edges that run
    // with the motion (which the blur must leave straight).
    vec2 blurTexel = 1.0 / vec2(textureSize(_BlurTex, 0));
    vec2 along = pixels > 0.0 ? motion / length(motion) : vec2(0.0);
    vec2 reach = along * max(length(motion), length(blurTexel * along) * 1.5);
    vec3 blurred = vec3(0.0);
    for (int i = 0; i < 4; ++i)
        blurred += texture(_BlurTex, v_uv + reach * (float(i) / 3.0 - 0.5) * 0.5).rgb;
    blurred *= 0.25;
    fragColor = vec4(mix(sharp, blurred, amount), 1.0);
}
