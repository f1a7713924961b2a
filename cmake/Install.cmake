# `cmake --install` lays velnor out as a desktop program: the programs in bin/, every asset (the
# tree's and those the build made) in share/velnor/assets, where the program looks beside its bin/
# folder, and the desktop entry and icon where desktops find them. `cpack -G DEB` packs the same.
include(GNUInstallDirs)

install(TARGETS velnor velnor-tool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ ${VELNOR_BUILT_ASSETS}/
    DESTINATION ${CMAKE_INSTALL_DATADIR}/velnor/assets)
install(FILES ${PROJECT_SOURCE_DIR}/app/velnor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/art/Atlas/atlas1/app_icon.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME velnor.svg)

set(CPACK_PACKAGE_NAME velnor)
set(CPACK_PACKAGE_VENDOR Velnor)
set(CPACK_PACKAGE_CONTACT "Velnor <${VELNOR_SUPPORT_EMAIL}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Reader of serialized English novels, chapter by chapter")
set(CPACK_PACKAGE_DESCRIPTION "A library hall of covers and a reader that scrolls through a book's chapters, \
with paid chapters unlocked with tickets, a ticket shop and free daily tickets.")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
# The shared libraries' packages come from dpkg-shlibdeps; the fonts, the hyphenation patterns
# and the time zones are files opened by path and the URL opener is a program, so they are named.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-core, fonts-inter, hyphen-en-us, tzdata, xdg-utils")
include(CPack)
