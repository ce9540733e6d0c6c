# What `cmake --install` installs: the library, its headers and schemas, and the package for `find_package(trnvek)`.
include(CMakePackageConfigHelpers)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/trnvek)

install(TARGETS trnvek EXPORT trnvek-targets INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ ${TRNVEK_GENERATED_INCLUDE_DIR}/ TYPE INCLUDE
    FILES_MATCHING PATTERN *.h)
install(FILES ${schemas} DESTINATION ${CMAKE_INSTALL_DATADIR}/trnvek/schemas)

install(EXPORT trnvek-targets NAMESPACE trnvek:: DESTINATION ${package_dir})
write_basic_package_version_file(trnvek-config-version.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/trnvek-config.cmake ${CMAKE_CURRENT_BINARY_DIR}/trnvek-config-version.cmake
    DESTINATION ${package_dir})
