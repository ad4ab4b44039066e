# Project-wide compiler settings and helpers shared by every subsystem.

add_compile_options(-Wall -Wextra)
# Clang checks the locking the thread-safety attributes describe.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  add_compile_options(-Wthread-safety)
endif()
if(KIV_WERROR)
  add_compile_options(-Werror)
endif()

if(KIV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# Windows (mingw-w64): the runtime linked in, so a DLL needs only system
# DLLs; SSE2 arithmetic on 32-bit x86 too (no x87), so both builds round as
# the 64-bit one does. Windows keeps the stack 16-byte aligned at most: the
# assembler turns aligned vector moves into unaligned ones for the AVX
# kernels' spills, and 32-bit code realigns where a host leaves it at 4.
if(WIN32)
  add_compile_options(-Wa,-muse-unaligned-vector-move)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_options(-msse2 -mfpmath=sse -mstackrealign)
  endif()
  add_link_options(-static)
endif()

# C names as the linker sees them (32-bit Windows prefixes an underscore).
if(WIN32 AND CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(KIV_SYMBOL_PREFIX _)
else()
  set(KIV_SYMBOL_PREFIX "")
endif()

if(KIV_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# Shared test data (the PNG suite) lives in the repository.
set(KIV_TEST_DATA_DIR ${CMAKE_SOURCE_DIR}/tests/data)

# kiv_add_library(NAME [DEPS ...] [FOLDERS ...] [EXCLUDE REGEX]): a static
# library of every .cpp in the calling folder and in its sub-folders FOLDERS,
# whose headers are included as "<folder>/<Unit>.h". Units named Kiv_Win32...
# are Windows-only; EXCLUDE leaves out the units whose file names match.
function(kiv_add_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DEPS;FOLDERS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(folder ${ARG_FOLDERS})
    file(GLOB folder_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${folder_sources})
  endforeach()
  if(NOT WIN32)
    list(FILTER sources EXCLUDE REGEX "/Kiv_Win32[^/]*\\.cpp$")
  endif()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "/(${ARG_EXCLUDE})\\.cpp$")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# kiv_add_test_suite(NAME [DEPS ...] [SOURCES ...]): one GoogleTest executable,
# by default of every .cpp in the calling folder, registered with ctest; each
# runs in a config folder of its own (tests/support/PrivateConfig.h).
function(kiv_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/PrivateConfig.cpp
                         ${CMAKE_SOURCE_DIR}/tests/support/PrivateConfigEnvironment.cpp)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR}
                                             ${CMAKE_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE KIV_TEST_DATA_DIR="${KIV_TEST_DATA_DIR}")
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# kiv_add_benchmark(NAME [DEPS ...]): a Google Benchmark executable of every
# .cpp in the calling folder; never run by ctest.
function(kiv_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "DEPS;SOURCES" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
