#pragma once
// Regions of a unit compiled for one instruction set, in GCC and Clang: the
// functions defined between a begin and KIV_TARGET_END (templates included,
// wherever they are instantiated) get the set; the headers included before
// the region keep the unit's own, so no shared inline code gets it.

#if defined(__clang__)
#define KIV_TARGET_AVX2_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx2,fma\"))), apply_to = function)")
#define KIV_TARGET_AVX512_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx512f,fma\"))), apply_to = function)")
#define KIV_TARGET_END _Pragma("clang attribute pop")
#elif defined(__GNUC__)
#define KIV_TARGET_AVX2_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx2,fma\")")
#define KIV_TARGET_AVX512_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f,fma\")")
#define KIV_TARGET_END _Pragma("GCC pop_options")
#endif

// The x86 vector forms build where the compiler has these regions.
#if defined(KIV_TARGET_END) && (defined(__x86_64__) || defined(__i386__))
#define KIV_EQ_HAVE_X86_FORMS 1
#endif
