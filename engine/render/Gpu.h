#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>

namespace engine {

class Mesh;
class Texture2D;

// The renderer's link to the GL context. Everything here works only between ContextCreated and
// ContextLost; without a context (headless runs, tests) Available() is false and the drawing code
// does nothing.
namespace gpu {

bool Available();
// Counts GL contexts made; GL names are valid only in the epoch they were made in.
unsigned Epoch();
// Called by the window once its GL 3.3 core (or GLES 3.0) context is current. Compiles the
// shaders; false with the reason in *error when they do not build.
bool ContextCreated(bool gles, std::string* error);
// Called by the window before it destroys the context: forgets every GL name.
void ContextLost();
// The first line of every shader for the current context.
const char* ShaderVersionLine();

// Compiles and links a program from vertex and fragment sources (without version lines); 0 and
// the log in *error when it fails.
unsigned BuildProgram(const char* vertex, const char* fragment, std::string* error);

// The texture's GL name, uploaded or updated as needed.
unsigned TextureName(const Texture2D& texture);
// A 1 x 1 opaque white texture, for untextured drawing.
unsigned WhiteTexture();

// The GL vertex array of a mesh (positions at location 0, normals at 1, texture coordinates at 2),
// uploaded again when the mesh's version changes; 0 when the mesh has nothing to draw. indexCount
// receives the number of indices. A smooth copy has its normals averaged over the vertices that
// share a position (kept apart from the plain copy).
unsigned MeshArray(const std::shared_ptr<const Mesh>& mesh, int* indexCount, bool smooth = false);
// Frees the GPU copies of meshes that no longer exist.
void PruneMeshes();

}  // namespace gpu
}  // namespace engine
