# What an installation holds, and the packages CPack makes of it: a .deb on Linux
# (`cpack -G DEB` in a built tree), the .app bundle's layout on macOS (host/CMakeLists.txt).
set(RAVO_HOMEPAGE "https://www.ravo.invalid/" CACHE STRING "The product's home page (package and store metadata)")
set(RAVO_PACKAGE_CONTACT "Ravo <support@ravo.invalid>" CACHE STRING "Maintainer of the packages")

if(NOT APPLE)
  include(GNUInstallDirs)
  set(ravo_lib lib/ravovpn)
  set(pkg_src ${PROJECT_SOURCE_DIR}/packaging/linux)
  set(pkg_out ${PROJECT_BINARY_DIR}/packaging)

  # The program, libApp and the resources are installed by host/ into lib/ravovpn; the
  # command on the PATH leads there.
  file(MAKE_DIRECTORY ${pkg_out})
  file(CREATE_LINK ../${ravo_lib}/RavoVPN ${pkg_out}/ravovpn SYMBOLIC)
  install(FILES ${pkg_out}/ravovpn DESTINATION ${CMAKE_INSTALL_BINDIR})

  configure_file(${pkg_src}/app.desktop.in ${pkg_out}/${RAVO_APP_ID}.desktop @ONLY)
  configure_file(${pkg_src}/metainfo.xml.in ${pkg_out}/${RAVO_APP_ID}.metainfo.xml @ONLY)
  configure_file(${pkg_src}/changelog.in ${pkg_out}/changelog @ONLY)
  install(FILES ${pkg_out}/${RAVO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${pkg_out}/${RAVO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

  # Every hicolor size from the one SVG, drawn at build time.
  set(icon_svg ${PROJECT_SOURCE_DIR}/assets/images/logo.svg)
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  set(icons)
  foreach(size 16 22 24 32 48 64 128 256 512)
    set(png ${pkg_out}/icons/${size}x${size}/${RAVO_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${icon_svg}
      DEPENDS ${icon_svg} VERBATIM)
    list(APPEND icons ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  install(FILES ${icon_svg} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${RAVO_APP_ID}.svg)

  # Debian wants the changelog and the manual page compressed without a time stamp
  # (reproducible packages).
  set(changelog_gz ${pkg_out}/changelog.Debian.gz)
  set(manpage_gz ${pkg_out}/ravovpn.1.gz)
  add_custom_command(OUTPUT ${changelog_gz}
    COMMAND gzip -9n -c ${pkg_out}/changelog > ${changelog_gz}
    DEPENDS ${pkg_out}/changelog VERBATIM)
  add_custom_command(OUTPUT ${manpage_gz}
    COMMAND gzip -9n -c ${pkg_src}/ravovpn.1 > ${manpage_gz}
    DEPENDS ${pkg_src}/ravovpn.1 VERBATIM)
  add_custom_target(ravo_package_files ALL DEPENDS ${icons} ${changelog_gz} ${manpage_gz})
  install(FILES ${pkg_src}/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ravovpn)
  install(FILES ${manpage_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME ravovpn)
set(CPACK_PACKAGE_VENDOR Ravo)
set(CPACK_PACKAGE_CONTACT ${RAVO_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client of the RavoVPN service")
set(CPACK_PACKAGE_HOMEPAGE_URL ${RAVO_HOMEPAGE})
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "RavoVPN signs in to the RavoVPN service, picks a node and connects with one
button, from its window or its tray menu. Smart mode sends only the listed
sites through the tunnel; global mode sends everything.")
# The libraries come from dpkg-shlibdeps; what is loaded at run time (QML modules, the
# platform plug-ins, the tunnel client, the tools the system-proxy stand-ins call) is listed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, \
qml6-module-qtquick-window, qml6-module-qtquick-templates, qml6-module-qtquick-shapes, \
qml6-module-qtquick-dialogs, qml6-module-qtqml, qml6-module-qtqml-models, qml6-module-qtqml-workerscript, \
qml6-module-qtcore, libqt6svg6, fonts-noto-cjk, shadowsocks-libev, lsof, psmisc")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libglib2.0-bin, gsettings-desktop-schemas")
if(APPLE)
  set(CPACK_GENERATOR DragNDrop)
endif()
include(CPack)
