# Where an installed Ambrel puts its files, and its Debian package (scripts/package).
include(GNUInstallDirs)

set(AMBREL_PACKAGE_MAINTAINER "Ambrel developers <developers@ambrel.app>" CACHE STRING
    "The package's maintainer: a name and an e-mail address")
set(AMBREL_SCREENSHOTS_URL "https://ambrel.app/screenshots" CACHE STRING
    "Where the screenshots named in the AppStream metadata are published")
set(AMBREL_RELEASE_DATE "2026-12-15")
set(AMBREL_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 00:00:00 +0000")

# The program looks for its assets in ../share/ambrel beside its own folder.
if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(FATAL_ERROR "Ambrel installs to bin/ and share/ below one prefix")
endif()

install(TARGETS ambrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Loaded by the program with its first sound (SoundService::deviceModulePaths); a folder below
# lib/ambrel, so that the package does not run ldconfig for a library nobody links.
install(TARGETS ambrel_sound_device LIBRARY DESTINATION lib/ambrel/plugins)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ambrel)

set(packaging ${PROJECT_SOURCE_DIR}/packaging)
set(generated ${PROJECT_BINARY_DIR}/packaging)
configure_file(${packaging}/ambrel.desktop.in ${generated}/${AMBREL_APP_ID}.desktop @ONLY)
configure_file(${packaging}/ambrel.metainfo.xml.in ${generated}/${AMBREL_APP_ID}.metainfo.xml @ONLY)
configure_file(${packaging}/changelog.in ${generated}/changelog @ONLY)
configure_file(${packaging}/ambrel.1.in ${generated}/ambrel.1 @ONLY)
install(FILES ${generated}/${AMBREL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${AMBREL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PROJECT_SOURCE_DIR}/assets/images/logo.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${AMBREL_APP_ID}.svg)
install(FILES ${packaging}/icon-256.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME ${AMBREL_APP_ID}.png)

# Debian wants the changelog and the manual page compressed at the highest level and
# without a time stamp.
foreach(document changelog ambrel.1)
  add_custom_command(OUTPUT ${generated}/${document}.gz
    COMMAND gzip -9nc ${generated}/${document} > ${generated}/${document}.gz
    DEPENDS ${generated}/${document} VERBATIM)
endforeach()
add_custom_target(ambrel_changelog ALL DEPENDS ${generated}/changelog.gz ${generated}/ambrel.1.gz)
# Debian names the folder after the package, not after the project.
install(FILES ${generated}/changelog.gz ${packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ambrel)
install(FILES ${generated}/ambrel.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# What lintian finds in the program but is not ours to change.
install(FILES ${packaging}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME ambrel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ambrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Ambrel")
set(CPACK_PACKAGE_CONTACT ${AMBREL_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stock and point of sale for a small shop")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# One text: a list of several would be joined with ";" at the start of each line.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Ambrel keeps a small shop's products, stock and sales in one SQLite file on\n"
    "the shop's computer: a point of sale for the counter, stock receipts and\n"
    "adjustments, sales history, a dashboard, reports and automatic backups, in\n"
    "English and Arabic.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries come from dpkg-shlibdeps; the window system's Qt plugins, the fonts the
# windows draw with, libpq (loaded with the first connection to a shop server), OpenSSL
# (loaded with the first read of a shop server's certificate) and the workbook writer
# (loaded with the first export) do not.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-inter, fonts-jetbrains-mono, fonts-noto-core, fonts-material-design-icons-iconfont, libpq5, libssl3, libxlsxwriter4")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
