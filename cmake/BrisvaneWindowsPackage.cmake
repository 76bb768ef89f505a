# The download for Windows users: `cpack -G ZIP` in a Windows build folder
# makes brisvane-VERSION-win64.zip with the window (brisvane.exe),
# brisvane-cli.exe and a short README. Included from the top-level
# CMakeLists.txt in Windows builds only.
install(TARGETS brisvane brisvane-cli RUNTIME DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME brisvane)
set(CPACK_PACKAGE_VENDOR Brisvane)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Splits the model archive of GTA San Andreas (models/gta3.img) in two")
set(CPACK_PACKAGE_FILE_NAME brisvane-${PROJECT_VERSION}-win64)
# Without their symbol tables the programs are a fraction of the size.
set(CPACK_STRIP_FILES TRUE)
include(CPack)
