#pragma once

// Marks a function whose loops the vectoriser widens: on x86-64 it is compiled twice, for
// processors with AVX2 (32 bytes a step) and for the rest (16), and the loader picks the one the
// processor runs. Elsewhere the function is compiled once, as usual.
#if defined(__x86_64__) && defined(__linux__) && (defined(__GNUC__) || defined(__clang__))
#define VANTLE_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VANTLE_WIDE_VECTORS
#endif
