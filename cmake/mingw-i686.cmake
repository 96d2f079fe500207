# Cross build for 32-bit Windows with mingw-w64 (Debian: g++-mingw-w64-i686).
set(MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_SYSTEM_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
# Reals in SSE2, as on every x86 processor that runs a supported Windows:
# x87 arithmetic would round the conversions of numbers twice.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
