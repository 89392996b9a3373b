# The libraries of the web build (emscripten): SDL2, Bullet, fmt, glm, nlohmann-json and
# googletest built for wasm32 into one prefix by scripts/web.sh (INKSTRIDE_WEB_PREFIX). The
# targets keep the names the desktop build gets from pkg-config, so the folders' own lists
# need no second spelling. WebGL2 is OpenGL ES 3.0: epoxy's header becomes GLES3's.
set(INKSTRIDE_WEB_PREFIX "" CACHE PATH "Where scripts/web.sh installed the wasm libraries")
if(NOT INKSTRIDE_WEB_PREFIX)
  message(FATAL_ERROR "the web build wants -DINKSTRIDE_WEB_PREFIX=... (scripts/web.sh sets it)")
endif()
list(APPEND CMAKE_PREFIX_PATH "${INKSTRIDE_WEB_PREFIX}")
list(APPEND CMAKE_FIND_ROOT_PATH "${INKSTRIDE_WEB_PREFIX}")

find_package(glm REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(fmt REQUIRED)

set(web_lib "${INKSTRIDE_WEB_PREFIX}/lib")
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
# -I, not a system folder: emscripten's own (SDL 1) headers come first among those.
target_compile_options(PkgConfig::SDL2 INTERFACE "-I${INKSTRIDE_WEB_PREFIX}/include/SDL2")
target_link_libraries(PkgConfig::SDL2 INTERFACE "${web_lib}/libSDL2.a")

set(BULLET_INCLUDE_DIRS "${INKSTRIDE_WEB_PREFIX}/include/bullet")
add_library(PkgConfig::BULLET INTERFACE IMPORTED)
target_include_directories(PkgConfig::BULLET SYSTEM INTERFACE "${BULLET_INCLUDE_DIRS}")
target_link_libraries(PkgConfig::BULLET INTERFACE "${web_lib}/libBulletDynamics.a"
                      "${web_lib}/libBulletCollision.a" "${web_lib}/libLinearMath.a")

add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
target_include_directories(PkgConfig::EPOXY SYSTEM INTERFACE "${CMAKE_SOURCE_DIR}/web/include")

# Every target: the game catches its own errors (bad files, damaged saves), so C++ exceptions
# stay on; the coroutines of the routines want tail calls.
add_compile_options(-fexceptions -mtail-call -Wno-deprecated-experimental-coroutine)

# Tail calls only where the coroutines must have them (their resumes are musttail, which this
# flag leaves alone), never for ordinary calls. The toolchain's LLVM 14 turns a call that
# passes a struct by value, which wasm32 passes as a copy in the caller's stack frame, into a
# return_call at -O2 and -O3: the caller pops its frame, copy included, before the callee reads
# it, and the callee's own frame writes over it. That is how a caption's colour, passed on
# through Label() to Write(), came out with its blue and alpha made of a string's bytes, and
# why no dark text was drawn. The smallest program that shows it (emcc -O2 -mtail-call, run on
# node: exits 1; with -fno-optimize-sibling-calls, or at -O1: exits 0):
#
#   #include <cstdio>
#   struct Colour { float r, g, b, a; };
#   [[gnu::noinline]] float Report(const char* name, const Colour& c) {
#       char line[64];
#       std::snprintf(line, sizeof line, "%-63s", name);  // fills its frame
#       std::puts(line);
#       return c.b;
#   }
#   namespace {
#   [[gnu::noinline]] float Blue(const char* name, Colour c) { return Report(name, c); }
#   }  // namespace
#   [[gnu::noinline]] float Pass(Colour c) { return Blue("blue", c); }
#   int main() { return Pass(Colour{0.1f, 0.2f, 0.3f, 1.0f}) == 0.3f ? 0 : 1; }
#
# LLVM later stopped making tail calls of calls with such arguments; with a toolchain that has
# that, this line can go.
add_compile_options(-fno-optimize-sibling-calls)
add_link_options(-fexceptions -mtail-call -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
                 -sTOTAL_STACK=1048576 -sMAX_WEBGL_VERSION=2)

# C++20 <coroutine> over the toolchain's std::experimental one.
include_directories(BEFORE SYSTEM "${CMAKE_SOURCE_DIR}/web/include")

# The game as a page: WebGL2, the data folder in IndexedDB, the content and the font packed
# into one data file, the page's own start-up script. The page (index, manifest, icons, service
# worker) is put together by scripts/web.sh around the program's js, wasm and data.
set(INKSTRIDE_WEB_FONT "" CACHE FILEPATH "The interface font for the page (a subset made by scripts/web.sh)")
function(inkstride_web_page target)
  if(NOT INKSTRIDE_WEB_FONT)
    message(FATAL_ERROR "the page wants -DINKSTRIDE_WEB_FONT=... (scripts/web.sh makes it)")
  endif()
  set_target_properties(${target} PROPERTIES SUFFIX ".js")
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web -sEXIT_RUNTIME=0
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    # SDL's audio resumes the page's sound on the first touch through these.
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/library-funcs.json"
    -lidbfs.js "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString']"
    "--pre-js=${CMAKE_SOURCE_DIR}/web/pre.js"
    "--js-library=${CMAKE_SOURCE_DIR}/web/pixel-ratio.js"
    "--preload-file=${CMAKE_SOURCE_DIR}/content@/content"
    "--preload-file=${INKSTRIDE_WEB_FONT}@/font/interface.ttf"
    "--exclude-file=*README.md")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    "${CMAKE_SOURCE_DIR}/web/pre.js" "${CMAKE_SOURCE_DIR}/web/pixel-ratio.js"
    "${INKSTRIDE_WEB_FONT}")
endfunction()

# Tests and tools run under node, on the machine's own files (content, strokes, temporary
# folders): ctest runs them through the toolchain's emulator, node.
# The toolchain's own node flags are for older nodes than this machine's.
find_program(INKSTRIDE_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${INKSTRIDE_NODE};--no-experimental-fetch")
function(inkstride_node_program target)
  target_link_options(${target} PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sEXIT_RUNTIME=1
                      "--pre-js=${CMAKE_SOURCE_DIR}/web/node-pre.js")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/node-pre.js")
endfunction()
