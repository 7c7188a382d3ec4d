# One C math library for every build, so a seeded match plays the same on every machine.
#
# The C libraries' own sinf, atan2f, powf ... do not round every result correctly, and each rounds
# differently: glibc (the desktop) and musl (compiled into the browser build by emscripten) differ
# in the last bit on about one input in a hundred, and a ragdoll turns one bit into another match
# within seconds. Natively we therefore compile musl's math functions from Debian's musl source
# package (scripts/fetch-source.sh unpacks it into build-src/) and link them ahead of the system's
# libm: our code, and Bullet through its dynamic symbols, call these. The browser build links
# emscripten's copy of musl's sources, with Debian's files in place of any that differ.
#
# Together with -ffp-contract=off (no fused multiply-add where the source has none) and the math
# built-ins off (no compile-time folding that the other compiler would do differently), the
# simulation's arithmetic is the same everywhere.

# The functions our code and Bullet call that are not exact (sqrt, floor, fmod ... are exact in
# every library and stay the system's), and the kernels and tables they need.
set(BRAWLORA_PORTABLE_MATH_FUNCTIONS
  sinf cosf tanf sincosf asinf acosf atanf atan2f expf exp2f logf log2f log10f powf tanhf expm1f
  sin cos tan sincos asin acos atan atan2 exp exp2 log log2 log10 pow tanh expm1)
set(BRAWLORA_PORTABLE_MATH_SOURCES ${BRAWLORA_PORTABLE_MATH_FUNCTIONS}
  __sindf __cosdf __tandf __rem_pio2f __sin __cos __tan __rem_pio2 __rem_pio2_large __expo2
  exp_data exp2f_data log_data logf_data log2_data log2f_data pow_data powf_data
  __math_oflow __math_uflow __math_xflow __math_invalid __math_divzero
  __math_oflowf __math_uflowf __math_xflowf __math_invalidf __math_divzerof)

# Flags every file of the simulation (ours and the portable math) is compiled with.
set(BRAWLORA_PORTABLE_FP_FLAGS -ffp-contract=off)
foreach(fn IN LISTS BRAWLORA_PORTABLE_MATH_FUNCTIONS)
  list(APPEND BRAWLORA_PORTABLE_FP_FLAGS -fno-builtin-${fn})
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake")
brawlora_find_debian_source(musl src/math/sinf.c BRAWLORA_MUSL_SOURCE musl)
set(BRAWLORA_MUSL_SOURCE_DIR "${musl}" CACHE INTERNAL "")

if(EMSCRIPTEN)
  # emscripten's C library is musl: it already holds these functions, compiled from its own copy
  # of musl's files. Where a file differs from Debian's (emscripten 3.1.6 carries an older
  # expm1f.c), Debian's is compiled in instead, with emscripten's musl headers, so the browser
  # runs the very source the desktop runs.
  get_filename_component(em_root "${CMAKE_C_COMPILER}" DIRECTORY)
  set(em_musl "${em_root}/system/lib/libc/musl")
  if(NOT EXISTS "${em_musl}/src/math")
    set(em_musl "${EMSCRIPTEN_ROOT_PATH}/system/lib/libc/musl")
  endif()
  if(NOT EXISTS "${em_musl}/src/math")
    message(FATAL_ERROR "emscripten's musl sources are not where they were looked for (${em_musl})")
  endif()
  set(replaced)
  foreach(src IN LISTS BRAWLORA_PORTABLE_MATH_SOURCES)
    execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${musl}/src/math/${src}.c" "${em_musl}/src/math/${src}.c"
                    RESULT_VARIABLE differs)
    if(differs)
      list(APPEND replaced "${musl}/src/math/${src}.c")
    endif()
  endforeach()
  if(replaced)
    add_library(portable_math STATIC ${replaced})
    target_compile_options(portable_math PRIVATE -std=c99 -ffp-contract=off -fno-builtin -w)
    target_compile_definitions(portable_math PRIVATE _XOPEN_SOURCE=700)
    target_include_directories(portable_math BEFORE PRIVATE
      "${em_musl}/src/internal" "${em_musl}/src/include" "${em_musl}/arch/emscripten")
  else()
    add_library(portable_math INTERFACE)
  endif()
  target_compile_options(portable_math INTERFACE ${BRAWLORA_PORTABLE_FP_FLAGS})
  return()
endif()

if(NOT CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|aarch64|arm64")
  message(FATAL_ERROR "the portable math is set up for x86_64 and aarch64, not ${CMAKE_SYSTEM_PROCESSOR}")
endif()
if(CMAKE_SYSTEM_PROCESSOR MATCHES "aarch64|arm64")
  set(musl_arch aarch64)
else()
  set(musl_arch x86_64)
endif()

# musl's headers are complete in themselves but for one generated file.
set(musl_gen "${CMAKE_BINARY_DIR}/musl-include")
if(NOT EXISTS "${musl_gen}/bits/alltypes.h" OR "${musl}/include/alltypes.h.in" IS_NEWER_THAN "${musl_gen}/bits/alltypes.h")
  file(MAKE_DIRECTORY "${musl_gen}/bits")
  execute_process(COMMAND sed -f "${musl}/tools/mkalltypes.sed" "${musl}/arch/${musl_arch}/bits/alltypes.h.in"
                          "${musl}/include/alltypes.h.in"
                  OUTPUT_FILE "${musl_gen}/bits/alltypes.h" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "could not generate musl's bits/alltypes.h")
  endif()
endif()

set(sources)
foreach(src IN LISTS BRAWLORA_PORTABLE_MATH_SOURCES)
  list(APPEND sources "${musl}/src/math/${src}.c")
endforeach()
add_library(portable_math STATIC ${sources})
set_target_properties(portable_math PROPERTIES C_STANDARD 99 C_EXTENSIONS OFF POSITION_INDEPENDENT_CODE ON)
# musl's own build flags: its headers only, the standard's evaluation rules, no contraction.
target_compile_options(portable_math PRIVATE
  -std=c99 -ffreestanding -nostdinc -fexcess-precision=standard -frounding-math -ffp-contract=off
  -fno-builtin -w)
target_compile_definitions(portable_math PRIVATE _XOPEN_SOURCE=700)
target_include_directories(portable_math BEFORE PRIVATE
  "${musl}/arch/${musl_arch}" "${musl}/arch/generic" "${musl_gen}" "${musl}/src/include"
  "${musl}/src/internal" "${musl}/include")
# Sanitizers and the fuzzers' instrumentation have no business in libm.
target_compile_options(portable_math PRIVATE -fno-sanitize=all)
target_compile_options(portable_math INTERFACE ${BRAWLORA_PORTABLE_FP_FLAGS})
