# 32-bit x86: the extended arithmetic on the x87 hardware, on the 32-bit
# ABI. Doubles are computed in SSE2 registers, as on x86-64: on the x87 a
# double may keep extended precision past the point where it is stored,
# and the picture rounds to double exactly there. Every x86 CPU since 2001
# has SSE2.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(cross_triplet i686-linux-gnu)
set(cross_emulator qemu-i386)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
