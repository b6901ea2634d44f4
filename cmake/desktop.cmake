# What an installed Torvi brings besides its executable and help document: the menu entry,
# the icon theme's pictures, the software-centre metadata and the man pages.

set(TORVI_SCREENSHOT_URL "https://torvi.example/screenshot.png" CACHE STRING
    "Address of the main window's screenshot that software centres show")

configure_file(resources/desktop/io.github.torvi.Torvi.metainfo.xml.in
    ${CMAKE_BINARY_DIR}/share/metainfo/io.github.torvi.Torvi.metainfo.xml @ONLY)
configure_file(resources/man/torvi.1.in ${CMAKE_BINARY_DIR}/share/man/man1/torvi.1 @ONLY)
configure_file(resources/man/torvi.ja.1.in ${CMAKE_BINARY_DIR}/share/man/ja/man1/torvi.1 @ONLY)

install(FILES resources/desktop/torvi.desktop DESTINATION share/applications)
install(FILES ${CMAKE_BINARY_DIR}/share/metainfo/io.github.torvi.Torvi.metainfo.xml
    DESTINATION share/metainfo)
# The same sizes scripts/make-icons.py draws.
foreach(size 16 24 32 48 64 128 256)
    install(FILES resources/icons/hicolor/${size}x${size}/apps/torvi.png
        DESTINATION share/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_BINARY_DIR}/share/man/man1/torvi.1 DESTINATION share/man/man1)
install(FILES ${CMAKE_BINARY_DIR}/share/man/ja/man1/torvi.1 DESTINATION share/man/ja/man1)
