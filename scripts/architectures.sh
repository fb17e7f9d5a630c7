# The architectures the tests are cross-built for, each with a toolchain
# file cmake/NAME.cmake. Sourced, not run.

architectures="aarch64|armhf|i386|s390x"

# architecture NAME: sets debian_architecture, triplet (of Debian's cross
# compiler) and libraries: "multiarch" where the target's libraries are
# installed beside the host's, "sysroot" where they are unpacked into a
# folder of their own (scripts/sysroot says why). Fails for an unknown NAME.
architecture() {
  libraries=multiarch
  case "$1" in
    aarch64) debian_architecture=arm64 triplet=aarch64-linux-gnu ;;
    armhf) debian_architecture=armhf triplet=arm-linux-gnueabihf ;;
    i386) debian_architecture=i386 triplet=i686-linux-gnu ;;
    s390x) debian_architecture=s390x triplet=s390x-linux-gnu libraries=sysroot ;;
    *) return 1 ;;
  esac
}
