# The installed tree (bin/, share/qvr, the desktop entry, icons, AppStream data, manual pages,
# documentation) and the Debian package that CPack makes of it.

target_compile_definitions(qvr PRIVATE QVR_VERSION="${PROJECT_VERSION}")
target_compile_definitions(qvr-batch PRIVATE QVR_VERSION="${PROJECT_VERSION}")

# The name under which the desktop, the icon theme and AppStream know the program.
set(QVR_APP_ID org.qelmar.qvr)
set(QVR_PACKAGING_DIR ${PROJECT_SOURCE_DIR}/packaging)
set(QVR_PACKAGING_BUILD_DIR ${CMAKE_BINARY_DIR}/packaging)
set(QVR_ICON_SIZES 16 22 24 32 48 64 128 256)

set(QVR_ICON_FILES)
foreach(size IN LISTS QVR_ICON_SIZES)
  list(APPEND QVR_ICON_FILES ${QVR_PACKAGING_BUILD_DIR}/icons/${size}x${size}/apps/${QVR_APP_ID}.png)
endforeach()
add_custom_command(
  OUTPUT ${QVR_ICON_FILES}
  COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          $<TARGET_FILE:draw_app_icon> ${QVR_PACKAGING_BUILD_DIR}/icons ${QVR_APP_ID} ${QVR_ICON_SIZES}
  DEPENDS draw_app_icon
  COMMENT "Drawing the program's icon"
  VERBATIM)

# Debian wants manual pages and the changelog compressed, without a time stamp.
find_program(QVR_GZIP gzip REQUIRED)
set(QVR_COMPRESSED_DOCS)
foreach(source qvr.1 qvr-batch.1 changelog)
  set(compressed ${QVR_PACKAGING_BUILD_DIR}/${source}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QVR_PACKAGING_BUILD_DIR}
    COMMAND sh -c "${QVR_GZIP} -9nc \"$0\" > \"$1\"" ${QVR_PACKAGING_DIR}/${source} ${compressed}
    DEPENDS ${QVR_PACKAGING_DIR}/${source}
    VERBATIM)
  list(APPEND QVR_COMPRESSED_DOCS ${compressed})
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${QVR_ICON_FILES} ${QVR_COMPRESSED_DOCS})

install(TARGETS qvr qvr-batch RUNTIME DESTINATION bin)
install(FILES ${QVR_DELIVERED_DB} DESTINATION share/qvr)
install(FILES ${QVR_PACKAGING_DIR}/${QVR_APP_ID}.desktop DESTINATION share/applications)
install(FILES ${QVR_PACKAGING_DIR}/${QVR_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(DIRECTORY ${QVR_PACKAGING_BUILD_DIR}/icons/ DESTINATION share/icons/hicolor)
install(FILES ${QVR_PACKAGING_BUILD_DIR}/qvr.1.gz ${QVR_PACKAGING_BUILD_DIR}/qvr-batch.1.gz
        DESTINATION share/man/man1)
install(FILES ${QVR_PACKAGING_DIR}/lintian-overrides DESTINATION share/lintian/overrides RENAME qvr)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${QVR_PACKAGING_DIR}/copyright ${QVR_PACKAGING_BUILD_DIR}/changelog.gz
        DESTINATION share/doc/qvr)

# The Debian package: qvr_<version>_amd64.deb. The libraries the programs link come from
# dpkg-shlibdeps; what they start or load by name is listed here.
set(QVR_PACKAGE_MAINTAINER "Seed 2455103d maintainers <maintainers@users.noreply.c-seed-2455103d.example>"
    CACHE STRING "The Maintainer field of the Debian package")
# Packaging takes what the build made and builds nothing itself (cpack would otherwise build
# every target first), so the package test can run beside the other tests.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qvr)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Qelmar")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "candidate nomination system of the Qelmar academy")
# The long description, without a semicolon (CMake would take it for a list separator).
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "Nominating units keep their candidates' dossiers, print the nomination\n"
       "documents and write exchange files. Selection departments read those files,\n"
       "run their selection committee and print the selection documents and the\n"
       "candidate list.\n"
       "The package holds the desktop program qvr, the batch tool qvr-batch and the\n"
       "delivered database. Documents are made by LibreOffice Writer and Calc.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QVR_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libreoffice-writer, libreoffice-calc, libreoffice-l10n-zh-cn, fonts-noto-cjk, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
