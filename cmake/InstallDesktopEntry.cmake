# Run by `cmake --install`: installs the desktop entry LORIMEL_ENTRY_SOURCE with its
# Exec naming the program under the installation's prefix ("Exec=LorimelApp %u" becomes
# "Exec=/usr/bin/LorimelApp %u"), made at LORIMEL_ENTRY_MADE first.
file(READ ${LORIMEL_ENTRY_SOURCE} text)
string(REGEX REPLACE "\nExec=([A-Za-z]+)" "\nExec=${CMAKE_INSTALL_PREFIX}/bin/\\1" text "${text}")
file(WRITE ${LORIMEL_ENTRY_MADE} "${text}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications" TYPE FILE FILES ${LORIMEL_ENTRY_MADE})
