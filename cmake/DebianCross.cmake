# The part every cross toolchain file shares: Debian's cross compiler for
# `cross_triplet`, the target's libraries installed beside the host's
# through multiarch (dpkg --add-architecture; qt6-base-dev:ARCH), Qt's build
# tools (moc, rcc) from the host's own Qt, and the built programs and tests
# run under qemu-user. The including file sets CMAKE_SYSTEM_PROCESSOR,
# CMAKE_LIBRARY_ARCHITECTURE (the multiarch folder), `cross_triplet` and
# `cross_emulator`.
#
# With SHADED_LETTERING_SYSROOT set, the target's libraries come from that
# folder instead (scripts/sysroot makes it), and qemu runs the programs
# with it as their root.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${cross_triplet}-gcc)
set(CMAKE_CXX_COMPILER ${cross_triplet}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet} /usr)
# The value must reach CMake's own test builds too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SHADED_LETTERING_SYSROOT)
if(SHADED_LETTERING_SYSROOT)
  set(CMAKE_FIND_ROOT_PATH /usr/${cross_triplet} ${SHADED_LETTERING_SYSROOT})
  # Libraries that the linked ones need in turn are looked up there too.
  set(sysroot_libraries ${SHADED_LETTERING_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  string(APPEND sysroot_libraries :${SHADED_LETTERING_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE})
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath-link,${sysroot_libraries}")
  set(cross_emulator ${cross_emulator} -L ${SHADED_LETTERING_SYSROOT})
  # The folder holds the target's own Qt tools too, which cannot run here:
  # Qt's build tools are taken from the host's Qt.
  execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH OUTPUT_VARIABLE host_multiarch
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(Qt6CoreTools_DIR /usr/lib/${host_multiarch}/cmake/Qt6CoreTools CACHE PATH "The host's Qt build tools" FORCE)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED QT_HOST_PATH)
  set(QT_HOST_PATH /usr CACHE PATH "Where the host's Qt build tools are")
endif()

# Through multiarch, the target's dynamic loader and libraries are in the
# host's own folders, and qemu needs no root of its own.
set(CMAKE_CROSSCOMPILING_EMULATOR "${cross_emulator}" CACHE STRING "Runs the built programs")
