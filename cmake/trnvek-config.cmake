include(CMakeFindDependencyMacro)

# protobuf's own package knows whether it is a DLL, but Debian ships none.
find_package(Protobuf CONFIG QUIET)
if(NOT TARGET protobuf::libprotobuf)
    find_dependency(Protobuf)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/trnvek-targets.cmake)
