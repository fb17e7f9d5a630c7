# The Debian package: built with `cpack -G DEB` in a Release tree configured
# with -DCMAKE_INSTALL_PREFIX=/usr (scripts/package does both).
set(CPACK_PACKAGE_NAME shaded-lettering)
set(CPACK_PACKAGE_VENDOR "The Shaded Lettering authors")
set(CPACK_PACKAGE_CONTACT "The Shaded Lettering authors <authors@shadedlettering.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
  "A small raster-graphics teaching demo. Each press of Draw renders one picture:
three Czech words on a colour-graded, noisy background, with the shadow the
lettering casts, found pixel by pixel through a 3x3 homogeneous matrix.
A command-line renderer writes the same picture to a file.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_FILE_NAME shaded-lettering_${PROJECT_VERSION}_${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The lettering falls back to DejaVu Sans, the face the pictures are made
# with, in every style it can ask for: regular and bold come with the core
# package, oblique and bold oblique with the extra one.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, fonts-dejavu-extra")
include(CPack)
