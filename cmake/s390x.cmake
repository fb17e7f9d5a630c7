# IBM Z: big-endian, the extended arithmetic in software. Its libraries
# come from a folder of their own (scripts/sysroot s390x), since they
# cannot be installed beside the host's.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CMAKE_LIBRARY_ARCHITECTURE s390x-linux-gnu)
set(cross_triplet s390x-linux-gnu)
set(cross_emulator qemu-s390x)
if(NOT SHADED_LETTERING_SYSROOT)
  message(FATAL_ERROR "An s390x build needs -DSHADED_LETTERING_SYSROOT=FOLDER (scripts/sysroot s390x makes one)")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
