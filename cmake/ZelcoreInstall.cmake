# Install rules: the library, its headers under zelcore/, a CMake package and a
# pkg-config file.
include(CMakePackageConfigHelpers)

install(TARGETS zelcore EXPORT zelcoreTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The public headers are found when installing, so a header added to the
# interface is installed without a list to keep up to date; the internal ones
# (the file readers, the input checks, the GL and window internals) stay in
# the source tree.
install(CODE "
  include(\"${PROJECT_SOURCE_DIR}/cmake/ZelcorePublicHeaders.cmake\")
  zelcore_public_headers(\"${PROJECT_SOURCE_DIR}/Source\" headers)
  foreach(header IN LISTS headers)
    get_filename_component(folder \"\${header}\" DIRECTORY)
    file(INSTALL \"${PROJECT_SOURCE_DIR}/Source/\${header}\"
      DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_INCLUDEDIR}/zelcore/\${folder}\")
  endforeach()
")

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
