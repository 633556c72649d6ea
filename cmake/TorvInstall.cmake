# Install rules: headers, the library with its SONAME, a CMake package giving torv::torv, and a
# pkg-config file.
include(CMakePackageConfigHelpers)

set(TORV_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/torv" CACHE STRING
  "Where the torv CMake package is installed, relative to the prefix")
mark_as_advanced(TORV_INSTALL_CMAKEDIR)

install(TARGETS torv EXPORT torvTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime
    NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY "${PROJECT_SOURCE_DIR}/include/torv"
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development
  FILES_MATCHING PATTERN "*.h" PATTERN "*.hpp")

install(EXPORT torvTargets NAMESPACE torv:: FILE torvTargets.cmake
  DESTINATION ${TORV_INSTALL_CMAKEDIR} COMPONENT development)
configure_package_config_file("${CMAKE_CURRENT_LIST_DIR}/torvConfig.cmake.in"
  "${PROJECT_BINARY_DIR}/torvConfig.cmake"
  INSTALL_DESTINATION ${TORV_INSTALL_CMAKEDIR})
# Before 1.0 a minor version may change the interface.
write_basic_package_version_file("${PROJECT_BINARY_DIR}/torvConfigVersion.cmake"
  COMPATIBILITY SameMinorVersion)
install(FILES "${PROJECT_BINARY_DIR}/torvConfig.cmake" "${PROJECT_BINARY_DIR}/torvConfigVersion.cmake"
  DESTINATION ${TORV_INSTALL_CMAKEDIR} COMPONENT development)

# pkg-config: paths relative to the prefix, so an installed tree can be moved.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(TORV_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(TORV_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(TORV_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(TORV_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
file(RELATIVE_PATH TORV_PC_PREFIX_FROM_PCDIR
  "${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig" "${CMAKE_INSTALL_PREFIX}")
string(REGEX REPLACE "/$" "" TORV_PC_PREFIX_FROM_PCDIR "${TORV_PC_PREFIX_FROM_PCDIR}")
if(BUILD_SHARED_LIBS)
  set(TORV_PC_CFLAGS "")
  set(TORV_PC_LIBS_PRIVATE "")
else()
  # A static libtorv is C++ inside: a C program links the C++ runtime with it.
  set(TORV_PC_CFLAGS " -DTORV_STATIC")
  set(TORV_PC_LIBS_PRIVATE "")
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    set(TORV_PC_LIBS_PRIVATE "Libs.private: -lstdc++")
  endif()
endif()
configure_file("${CMAKE_CURRENT_LIST_DIR}/torv.pc.in" "${PROJECT_BINARY_DIR}/torv.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/torv.pc"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
