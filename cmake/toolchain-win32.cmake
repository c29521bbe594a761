# 32-bit Windows through MinGW-w64, with the POSIX thread model (std::thread
# and GoogleTest need it) and the runtime linked statically so that a .gau
# needs no DLL beyond the system's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER   i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER  i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Floating point in SSE2 registers, not the x87's: the x87 computes at the
# precision its control word says, and that word is the host's. A Direct3D
# host leaves it at 24 bits, where a needle on a mark moves off it and a
# reading one unit past a limit no longer counts as past. SSE2 arithmetic
# rounds every double to 53 bits whatever the host set. The simulator calls
# us with the stack only 4-byte aligned, so functions that keep SSE values
# on the stack align it themselves.
# Functions are not split into hot and cold parts: this compiler's unwind
# tables lose an exception thrown from a cold part (a parse error thrown
# through a [[noreturn]] helper ends the program instead of reaching its
# handler).
set(CMAKE_C_FLAGS_INIT   "-msse2 -mfpmath=sse -mincoming-stack-boundary=2 -fno-reorder-blocks-and-partition")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2 -fno-reorder-blocks-and-partition")

set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
