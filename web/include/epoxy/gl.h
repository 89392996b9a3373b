// In the browser the GL is WebGL2, which is OpenGL ES 3.0: the renderer's OpenGL ES path draws
// with it, and the functions come straight from emscripten's GLES3 header.
#pragma once
#include <GLES3/gl3.h>
