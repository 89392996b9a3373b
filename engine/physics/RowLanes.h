#pragma once

// How the constraint rows do their arithmetic, chosen here and only here from
// the target:
//
//   INKSTRIDE_ROW_LANES_SSE2     x86-64, whose baseline has SSE2
//   INKSTRIDE_ROW_LANES_SIMD128  WebAssembly built with -msimd128
//   INKSTRIDE_ROW_LANES_SCALAR   every other target (aarch64 among them), and
//                                every target when INKSTRIDE_ROWS_SCALAR is
//                                defined (the CMake option of that name)
//
// Each path must give the bits Bullet's own scalar rows give on the same
// target, so each mirrors how that target's Bullet library was compiled:
// INKSTRIDE_ROW_FUSED_MULTIPLY_ADD says that a multiply followed by an add is
// one fused step there. Debian's aarch64 Bullet is built by GCC with its
// default contraction, so every a * b + c of its rows is an fmadd (read off
// its disassembly); x86-64's baseline and WebAssembly have no fused
// instruction, so nothing fuses. The lane paths exist only where nothing
// fuses; the scalar path does either.

#include <LinearMath/btScalar.h>
#include <LinearMath/btVector3.h>

static_assert(BT_BULLET_VERSION == 324,
              "the rows mirror Bullet 3.24's btSequentialImpulseConstraintSolver row by row; "
              "check them against the new version's before moving on");
#ifdef BT_USE_DOUBLE_PRECISION
#error "the rows work in single precision: build against Bullet's single-precision library"
#endif
static_assert(sizeof(btScalar) == sizeof(float) && sizeof(btVector3) == 4 * sizeof(float),
              "the rows load a btVector3 as four floats");

#if defined(__aarch64__)
#define INKSTRIDE_ROW_FUSED_MULTIPLY_ADD 1
#else
#define INKSTRIDE_ROW_FUSED_MULTIPLY_ADD 0
#endif

#if defined(INKSTRIDE_ROWS_SCALAR) || INKSTRIDE_ROW_FUSED_MULTIPLY_ADD
#define INKSTRIDE_ROW_LANES_SCALAR 1
#elif defined(__SSE2__) && !defined(__wasm__)
#define INKSTRIDE_ROW_LANES_SSE2 1
#include <emmintrin.h>
#elif defined(__wasm_simd128__)
#define INKSTRIDE_ROW_LANES_SIMD128 1
#include <wasm_simd128.h>
#else
#define INKSTRIDE_ROW_LANES_SCALAR 1
#endif

namespace engine::rowlanes {

// The name of the path this build solves rows with, for logs and benchmarks.
constexpr const char* kPath =
#if defined(INKSTRIDE_ROW_LANES_SSE2)
    "sse2";
#elif defined(INKSTRIDE_ROW_LANES_SIMD128)
    "simd128";
#elif INKSTRIDE_ROW_FUSED_MULTIPLY_ADD
    "scalar (fused multiply-add)";
#else
    "scalar";
#endif

#if defined(INKSTRIDE_ROW_LANES_SSE2)

using Lanes = __m128;

inline Lanes Load(const btVector3& v) {
    return _mm_loadu_ps(v.m_floats);
}
inline Lanes Splat(float f) {
    return _mm_set1_ps(f);
}
inline Lanes Mul(Lanes a, Lanes b) {
    return _mm_mul_ps(a, b);
}
inline Lanes Add(Lanes a, Lanes b) {
    return _mm_add_ps(a, b);
}

// Writes the x, y and z lanes of `sum` and keeps v's fourth: the scalar code
// adds component by component and never writes the fourth.
inline void StoreXyz(btVector3& v, Lanes sum) {
    const __m128 xyz = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
    _mm_storeu_ps(v.m_floats, _mm_or_ps(_mm_and_ps(xyz, sum), _mm_andnot_ps(xyz, Load(v))));
}

// For the products p, q, r and s of two vectors each: (x + y) + z of each, as
// btVector3::dot sums them, then p's plus q's and r's plus s's.
inline void PairedDots(Lanes p, Lanes q, Lanes r, Lanes s, float& pq, float& rs) {
    // Transpose so that each lane holds one of the four products' x, y, z.
    const __m128 pqLo = _mm_unpacklo_ps(p, q);  // px qx py qy
    const __m128 rsLo = _mm_unpacklo_ps(r, s);  // rx sx ry sy
    const __m128 pqHi = _mm_unpackhi_ps(p, q);  // pz qz pw qw
    const __m128 rsHi = _mm_unpackhi_ps(r, s);  // rz sz rw sw
    const __m128 x = _mm_movelh_ps(pqLo, rsLo);
    const __m128 y = _mm_movehl_ps(rsLo, pqLo);
    const __m128 z = _mm_movelh_ps(pqHi, rsHi);
    const __m128 dots = _mm_add_ps(_mm_add_ps(x, y), z);  // p q r s
    const __m128 swapped = _mm_shuffle_ps(dots, dots, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 sums = _mm_add_ps(dots, swapped);  // p+q q+p r+s s+r
    pq = _mm_cvtss_f32(sums);
    rs = _mm_cvtss_f32(_mm_movehl_ps(sums, sums));
}

#elif defined(INKSTRIDE_ROW_LANES_SIMD128)

using Lanes = v128_t;

inline Lanes Load(const btVector3& v) {
    return wasm_v128_load(v.m_floats);
}
inline Lanes Splat(float f) {
    return wasm_f32x4_splat(f);
}
inline Lanes Mul(Lanes a, Lanes b) {
    return wasm_f32x4_mul(a, b);
}
inline Lanes Add(Lanes a, Lanes b) {
    return wasm_f32x4_add(a, b);
}

// Writes the x, y and z lanes of `sum` and keeps v's fourth.
inline void StoreXyz(btVector3& v, Lanes sum) {
    const v128_t xyz = wasm_i32x4_make(-1, -1, -1, 0);
    wasm_v128_store(v.m_floats, wasm_v128_bitselect(sum, Load(v), xyz));
}

// As the SSE2 path: (x + y) + z of each product, then the two pairs' sums.
inline void PairedDots(Lanes p, Lanes q, Lanes r, Lanes s, float& pq, float& rs) {
    const v128_t pqLo = wasm_i32x4_shuffle(p, q, 0, 4, 1, 5);  // px qx py qy
    const v128_t rsLo = wasm_i32x4_shuffle(r, s, 0, 4, 1, 5);  // rx sx ry sy
    const v128_t pqHi = wasm_i32x4_shuffle(p, q, 2, 6, 3, 7);  // pz qz pw qw
    const v128_t rsHi = wasm_i32x4_shuffle(r, s, 2, 6, 3, 7);  // rz sz rw sw
    const v128_t x = wasm_i32x4_shuffle(pqLo, rsLo, 0, 1, 4, 5);
    const v128_t y = wasm_i32x4_shuffle(pqLo, rsLo, 2, 3, 6, 7);
    const v128_t z = wasm_i32x4_shuffle(pqHi, rsHi, 0, 1, 4, 5);
    const v128_t dots = wasm_f32x4_add(wasm_f32x4_add(x, y), z);  // p q r s
    pq = wasm_f32x4_extract_lane(dots, 0) + wasm_f32x4_extract_lane(dots, 1);
    rs = wasm_f32x4_extract_lane(dots, 2) + wasm_f32x4_extract_lane(dots, 3);
}

#endif

}  // namespace engine::rowlanes
