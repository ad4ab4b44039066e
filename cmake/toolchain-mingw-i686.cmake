# 32-bit Windows: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
set(KIV_MINGW_TRIPLE i686-w64-mingw32)
set(KIV_MINGW_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/KivMingw.cmake)
