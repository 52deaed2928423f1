# Installation as Linux software is installed, and the Debian package built from it:
#
#   <prefix>/bin/LorimelApp, LorimelInstallManager     the programs
#   <prefix>/lib/lorimel/                               the modules they load when needed
#   <prefix>/share/lorimel/Resources                    the application's resources
#   <prefix>/share/lorimel/InstallManagerResources      the install manager's
#   <prefix>/share/applications, icons/hicolor, metainfo
#
# The programs find their resources and modules relative to their own folder
# (Platform/Foundation/Bundle, the module loaders), so any prefix works.
set(LORIMEL_INSTALL_DATA share/lorimel)
set(LORIMEL_INSTALL_MODULES lib/lorimel)
set(LORIMEL_DESKTOP_ID com.vornu.lorimel)

install(TARGETS LorimelApp LorimelInstallManager RUNTIME DESTINATION bin)
install(TARGETS LorimelSipAgent LorimelWebEngine LorimelLocalStores LorimelLdapClient LorimelPhoneNumberEngine LorimelSecretService LorimelTlsChain LorimelSimulatedCertificates LorimelZip LorimelPipeWire LorimelMediaEngine LorimelSoundServer LIBRARY DESTINATION ${LORIMEL_INSTALL_MODULES})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/Resources/ DESTINATION ${LORIMEL_INSTALL_DATA}/Resources
  USE_SOURCE_PERMISSIONS PATTERN Icons EXCLUDE PATTERN "*.metainfo.xml" EXCLUDE)
install(DIRECTORY ${PROJECT_BINARY_DIR}/bin/InstallManagerResources/ DESTINATION ${LORIMEL_INSTALL_DATA}/InstallManagerResources)

# The icon: the pictures of the hicolor sizes (rendered once from the scalable one with
# rsvg-convert) and the scalable picture itself.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Resources/Icons/hicolor DESTINATION share/icons)
install(FILES ${PROJECT_SOURCE_DIR}/Resources/Icons/${LORIMEL_DESKTOP_ID}.svg DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/Resources/${LORIMEL_DESKTOP_ID}.metainfo.xml DESTINATION share/metainfo)

# The copyright, the changelog and the manual pages (compressed as Debian keeps them,
# without a time stamp so that every build makes the same bytes).
set(lorimel_docs ${PROJECT_BINARY_DIR}/packaging)
set(lorimel_compressed)
foreach(doc IN ITEMS changelog LorimelApp.1 LorimelInstallManager.1)
  add_custom_command(OUTPUT ${lorimel_docs}/${doc}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${lorimel_docs}
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/${doc} > ${lorimel_docs}/${doc}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${doc} VERBATIM)
  list(APPEND lorimel_compressed ${lorimel_docs}/${doc}.gz)
endforeach()
add_custom_target(lorimel_packaging_docs ALL DEPENDS ${lorimel_compressed})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${lorimel_docs}/changelog.gz DESTINATION share/doc/lorimel)
install(FILES ${lorimel_docs}/LorimelApp.1.gz ${lorimel_docs}/LorimelInstallManager.1.gz DESTINATION share/man/man1)

# The desktop entries start the installed programs: their Exec names the program under
# the prefix the installation goes to (the package's /usr, or the one --prefix gives).
foreach(entry IN ITEMS ${LORIMEL_DESKTOP_ID} ${LORIMEL_DESKTOP_ID}.installmanager)
  install(CODE "set(LORIMEL_ENTRY_SOURCE \"${PROJECT_SOURCE_DIR}/Resources/${entry}.desktop\")
    set(LORIMEL_ENTRY_MADE \"${PROJECT_BINARY_DIR}/install/${entry}.desktop\")")
  install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
endforeach()

# The Debian package: LORIMEL_BUILD_TYPE=RelWithDebInfo scripts/build --target package
# (build/release/lorimel_<version>_<arch>.deb). Its dependencies are the shared
# libraries dpkg-shlibdeps finds the programs and modules linked to, and the plugins Qt
# loads by name.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lorimel)
set(CPACK_PACKAGE_VENDOR Vornu)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Lorimel maintainers <lorimel@vornu.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Unified communications: calls, meetings, messages and presence")
# The description's lines stay within the 80 columns package tools show.
set(CPACK_PACKAGE_DESCRIPTION "Lorimel is a desktop unified-communications client: SIP voice and
video calls with the call server's features, conferences with a roster
and moderation, screen sharing and whiteboards, instant messaging,
directory and local contacts, presence, Exchange calendar meetings and
call history. Its install manager answers meeting-portal links.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by name, so dpkg-shlibdeps does not see them: the SQLite driver of the call
# history and address book. The Secret Service keeps the passwords; xdg-mime registers
# the URL schemes.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite")
# qt6-wayland: the toolkit's plugin for a Wayland session (without it the program
# needs XWayland).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, xdg-utils, qt6-wayland")
# The modules in /usr/lib/lorimel are the program's own, not the linker's: CPack would
# otherwise call ldconfig from scripts of its own making.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/postinst ${PROJECT_SOURCE_DIR}/packaging/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
