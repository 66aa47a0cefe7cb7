# Install rules: the library, its headers under zelcore/, a CMake package and a
# pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS zelcore EXPORT zelcoreTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY Source/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zelcore
  FILES_MATCHING PATTERN "*.h"
  # Headers below the platform wall that name SDL or OpenGL stay private.
  PATTERN "GL" EXCLUDE
  PATTERN "WindowObject.h" EXCLUDE
  PATTERN "WindowInternal.h" EXCLUDE
  PATTERN "InputEvents.h" EXCLUDE
  PATTERN "InputDevice.h" EXCLUDE
  PATTERN "InputHub.h" EXCLUDE
  PATTERN "KeyCodeMap.h" EXCLUDE)

install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zelcore)

install(EXPORT zelcoreTargets NAMESPACE zelcore:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zelcore)
configure_package_config_file(cmake/zelcoreConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/zelcoreConfig.cmake
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zelcore)
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/zelcoreConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zelcoreConfig.cmake ${CMAKE_CURRENT_BINARY_DIR}/zelcoreConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zelcore)

# The prefix is found from the file's own place, so an installed tree can move.
file(RELATIVE_PATH ZELCORE_PC_TO_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
configure_file(cmake/zelcore.pc.in ${CMAKE_CURRENT_BINARY_DIR}/zelcore.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/zelcore.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
