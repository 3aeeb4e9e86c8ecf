# Installing and packaging the game: `cmake --install BUILD --prefix P` puts
# the program in P/bin, the assets in P/share/grinhouse/assets (where the
# program looks first, see engine/core/asset.hpp), a desktop entry and an
# icon; `cpack -G DEB` (in the build folder) makes a Debian package whose
# dependencies dpkg-shlibdeps reads off the program.
include(GNUInstallDirs)

install(TARGETS grinhouse RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The navigation caches a run writes beside its scenes are not the game's.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/grinhouse/assets
  PATTERN "*.navmesh" EXCLUDE)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/grinhouse.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/grinhouse.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(GRINHOUSE_PACKAGE_CONTACT "Grinhouse developers <games@grinhouse.invalid>"
  CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_NAME grinhouse)
set(CPACK_PACKAGE_VENDOR "Grinhouse")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "First-person stealth and escape game")
set(CPACK_PACKAGE_DESCRIPTION
  "A clown patrols the Ward, an abandoned two-storey clinic: clear ten objectives without being caught.")
set(CPACK_PACKAGE_CONTACT "${GRINHOUSE_PACKAGE_CONTACT}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# Libraries from the program's own links; the font is read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
# Software GL where the machine has no other driver.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
