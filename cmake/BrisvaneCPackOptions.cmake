# Read by cpack for each generator it runs (CPACK_PROJECT_CONFIG_FILE), with
# CPACK_GENERATOR naming that generator: settings that would be wrong for the
# others go here.

if(CPACK_GENERATOR STREQUAL "DEB")
  # A Debian package carries no debug information (the build folder keeps it).
  set(CPACK_STRIP_FILES TRUE)
endif()
