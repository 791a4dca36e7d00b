#version 330 core
// One triangle that covers the whole target; no vertex buffer needed.
//
// Every full-screen pass (Renderer::Blit) uses this stage with the material's <shader>.frag, which
// receives:
//   in vec2 v_uv                  0..1 across the target, (0, 0) at the bottom left
//   uniform sampler2D _MainTex    the source target
//   uniform vec4 _MainTex_TexelSize   (1 / width, 1 / height, width, height) of the source
//   uniform int _Pass             the pass asked for
//   uniform vec4 _Color           the material's colour
// and the material's floats, vectors (vec4), matrices (mat4) and textures under their own names,
// with the global textures (Renderer::SetGlobalTexture) under theirs. It writes `out vec4 fragColor`.

out vec2 v_uv;

void main()
{
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    v_uv = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
