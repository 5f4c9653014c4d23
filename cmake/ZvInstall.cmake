# What `cmake --install` puts under the prefix: the library with its SONAME link and
# development link, the public header, the zvdocx command, a pkg-config file and a
# CMake package. Nothing else: the layers live inside the library.
include(CMakePackageConfigHelpers)

set(zv_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/zvdocx)

install(TARGETS zvdocx EXPORT zvdocxTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT zvdocx_Runtime NAMELINK_COMPONENT zvdocx_Development)
install(FILES ${PROJECT_SOURCE_DIR}/include/zvdocx.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT zvdocx_Development)
install(TARGETS zvdocx-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT zvdocx_Runtime)

# find_package(zvdocx) gives the imported target zvdocx::zvdocx; the package finds its
# prefix from where it lies.
install(EXPORT zvdocxTargets NAMESPACE zvdocx:: FILE zvdocxTargets.cmake
  DESTINATION ${zv_cmake_dir} COMPONENT zvdocx_Development)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zvdocxConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zvdocxConfig.cmake INSTALL_DESTINATION ${zv_cmake_dir})
# The SONAME changes with the major version, so only that has to match.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zvdocxConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zvdocxConfig.cmake ${PROJECT_BINARY_DIR}/zvdocxConfigVersion.cmake
  DESTINATION ${zv_cmake_dir} COMPONENT zvdocx_Development)

# pkg-config: the file is written by the install itself (cmake/ZvPkgConfig.cmake.in),
# so that its paths are absolute, as a distribution's are, and name the prefix the
# install is run with (cmake --install --prefix), never a DESTDIR.
configure_file(${PROJECT_SOURCE_DIR}/cmake/ZvPkgConfig.cmake.in ${PROJECT_BINARY_DIR}/ZvPkgConfig.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/ZvPkgConfig.cmake COMPONENT zvdocx_Development)
