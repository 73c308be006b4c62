# What `cmake --install` puts where, and the Debian package made of it (scripts/package).
include(GNUInstallDirs)

# VARNEX_APP_ID, the desktop id, comes from the top-level list file.
set(generated ${PROJECT_BINARY_DIR}/install)
# The menu entry: configured here, its actions written from the program's command table.
configure_file(resources/lumeo.desktop.in ${generated}/entry.desktop.in @ONLY)
add_custom_command(OUTPUT ${generated}/${VARNEX_APP_ID}.desktop
    COMMAND varnex-desktop-entry ${generated}/entry.desktop.in ${generated}/${VARNEX_APP_ID}.desktop ${VARNEX_EXECUTABLE}
            ${PROJECT_SOURCE_DIR}/ui/translations/varnex_en.ts
    DEPENDS varnex-desktop-entry ${generated}/entry.desktop.in ${PROJECT_SOURCE_DIR}/ui/translations/varnex_en.ts)
add_custom_target(desktop_entry ALL DEPENDS ${generated}/${VARNEX_APP_ID}.desktop)
configure_file(resources/lumeo.metainfo.xml.in ${generated}/${VARNEX_APP_ID}.metainfo.xml @ONLY)

install(TARGETS varnex-lumeo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS quote-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}) # built as varnex-quote-sim
install(FILES ${generated}/${VARNEX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${generated}/${VARNEX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 24 32 48 64 128 256)
    set(icon resources/icon-${size}.png)
    if(size EQUAL 128)
        set(icon resources/icon.png)
    endif()
    install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${VARNEX_APP_ID}.png)
endforeach()

# The Debian package's own documents: copyright and a compressed changelog.
set(docDir ${CMAKE_INSTALL_DATADIR}/doc/varnex-lumeo)
install(FILES packaging/copyright DESTINATION ${docDir})
set(compressed)
# The version and the program's name come from the project, as everywhere.
foreach(page changelog varnex-lumeo.1 varnex-quote-sim.1)
    configure_file(packaging/${page}.in ${generated}/${page} @ONLY)
    add_custom_command(OUTPUT ${generated}/${page}.gz
        COMMAND gzip -9nc ${generated}/${page} > ${generated}/${page}.gz
        DEPENDS ${generated}/${page})
    list(APPEND compressed ${generated}/${page}.gz)
endforeach()
add_custom_target(compressed_documents ALL DEPENDS ${compressed})
install(FILES ${generated}/changelog.gz DESTINATION ${docDir})
install(FILES ${generated}/varnex-lumeo.1.gz ${generated}/varnex-quote-sim.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnex-lumeo)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Varnex")
set(CPACK_PACKAGE_CONTACT "Varnex <support@${VARNEX_SITE_NAME}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tiny stock ticker floating on the desktop")
set(CPACK_PACKAGE_DESCRIPTION "A few lines of digits float on the desktop, one line per Shanghai or
Shenzhen stock: the percent change against the previous close, then up to
six of the latest prices, newest first. A tray icon and a right-click menu
refresh the prices, open the settings and quit. Every price received is
kept in a price history in the user's data folder.

The package also holds varnex-quote-sim, a local quote simulator.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "http://${VARNEX_SITE_HOST}/")
# Libraries as the binaries need them, plus what no binary names: the window-system plugin and
# the font that draws the Chinese texts.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_SET_DESTDIR OFF)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
include(CPack)
