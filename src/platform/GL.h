#pragma once
// The OpenGL entry points: libepoxy's on the desktop (OpenGL 3.3 core), the browser's WebGL 2
// (OpenGL ES 3.0) in the browser build. The renderer uses only what both have, apart from the few
// calls marked where they are made.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
