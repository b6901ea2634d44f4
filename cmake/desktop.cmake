# What an installed Torvi brings besides its executable and help document: the menu entry,
# the icon theme's pictures, the software-centre metadata and the man pages; and the Debian
# package made from all of it (`cpack -G DEB` in a build folder).

# A distributor points this at where docs/screenshot.png is published; software centres
# download it from there.
set(TORVI_SCREENSHOT_URL
    "https://raw.githubusercontent.com/torvi/torvi/v${PROJECT_VERSION}/docs/screenshot.png"
    CACHE STRING
    "Address of the main window's screenshot (docs/screenshot.png) that software centres show")

configure_file(resources/desktop/io.github.torvi.torvi.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/share/metainfo/io.github.torvi.torvi.metainfo.xml @ONLY)
configure_file(resources/man/torvi.1.in ${CMAKE_BINARY_DIR}/man/torvi.1 @ONLY)
configure_file(resources/man/torvi.ja.1.in ${CMAKE_BINARY_DIR}/man/torvi.ja.1 @ONLY)
# Man pages are installed compressed, as man-db and Debian expect; -n keeps the package
# reproducible (no name or time in the gzip header).
set(man_pages)
foreach(page man1/torvi.1:torvi.1 ja/man1/torvi.1:torvi.ja.1)
    string(REPLACE ":" ";" parts ${page})
    list(GET parts 0 installed)
    list(GET parts 1 source)
    set(out ${CMAKE_BINARY_DIR}/share/man/${installed}.gz)
    get_filename_component(out_dir ${out} DIRECTORY)
    add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
        COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/man/${source} > ${out}
        DEPENDS ${CMAKE_BINARY_DIR}/man/${source} VERBATIM)
    list(APPEND man_pages ${out})
endforeach()
add_custom_target(torvi_man_pages ALL DEPENDS ${man_pages})

install(FILES resources/desktop/io.github.torvi.torvi.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/share/metainfo/io.github.torvi.torvi.metainfo.xml
    DESTINATION share/metainfo)
# The sizes scripts/export-icons.sh renders from the scalable master.
foreach(size 16 24 32 48 64 128 256)
    install(FILES resources/icons/hicolor/${size}x${size}/apps/torvi.png
        DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES resources/icons/hicolor/scalable/apps/torvi.svg
    DESTINATION share/icons/hicolor/scalable/apps)
# What Debian asks of every package: the copyright in its machine-readable form and the
# package's changelog, compressed without a name or time.
set(changelog ${CMAKE_BINARY_DIR}/share/doc/torvi/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/share/doc/torvi
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/resources/debian/changelog > ${changelog}
    DEPENDS ${PROJECT_SOURCE_DIR}/resources/debian/changelog VERBATIM)
add_custom_target(torvi_changelog ALL DEPENDS ${changelog})
install(FILES resources/debian/copyright ${changelog} DESTINATION share/doc/torvi)
install(FILES resources/debian/lintian-overrides DESTINATION share/lintian/overrides
    RENAME torvi)
install(FILES ${CMAKE_BINARY_DIR}/share/man/man1/torvi.1.gz DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/share/man/ja/man1/torvi.1.gz DESTINATION share/man/ja/man1)

set(CPACK_PACKAGE_NAME torvi)
set(CPACK_PACKAGE_VENDOR "Torvi")
set(CPACK_PACKAGE_CONTACT "Torvi maintainers <torvi@torvi.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-pane file manager with a Japanese interface")
# In lines short enough for a package description.
set(CPACK_PACKAGE_DESCRIPTION "Torvi shows two folders side by side and copies the selected
files, or a whole folder, from one to the other with a key or a button. It
deletes files and empty folders, makes and renames folders and files, and opens
files with the desktop's program for their type. Its interface is Japanese.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Stripped as Debian strips: also the compiler's notes (.comment, .note).
set(CPACK_TORVI_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debstrip.cmake)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# A Debian revision: the package is not Debian-native, so its changelog is changelog.Debian.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Depends: the shared libraries found by dpkg-shlibdeps, added to these. The fonts draw the
# Japanese interface, xdg-utils opens files, the translations make Qt's own buttons Japanese.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, xdg-utils, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "qt6-wayland, qt6-gtk-platformtheme, fcitx5-frontend-qt6 | ibus")
include(CPack)
