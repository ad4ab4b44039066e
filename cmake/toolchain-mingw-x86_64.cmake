# 64-bit Windows: cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake
set(KIV_MINGW_TRIPLE x86_64-w64-mingw32)
set(KIV_MINGW_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/KivMingw.cmake)
