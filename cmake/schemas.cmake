set(TRNVEK_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)

# Compiles the schemas into <trnvek/pb/NAME.pb.h> and sources, whose paths are stored in `result`.
function(trnvek_compile_schemas result)
    set(folder ${TRNVEK_GENERATED_INCLUDE_DIR}/trnvek/pb)
    file(MAKE_DIRECTORY ${folder})

    foreach(schema IN LISTS ARGN)
        cmake_path(GET schema STEM name)
        cmake_path(GET schema PARENT_PATH parent)
        list(APPEND import_options -I${parent})
        list(APPEND headers ${folder}/${name}.pb.h)
        list(APPEND sources ${folder}/${name}.pb.cc)
    endforeach()
    list(REMOVE_DUPLICATES import_options)

    set(compile ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/compile_schemas.cmake)
    set(arguments ${import_options} --cpp_out=dllexport_decl=TRNVEK_EXPORT:${folder} ${ARGN})
    set(add_export ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/include_export_header.cmake)
    add_custom_command(
        OUTPUT ${headers} ${sources}
        COMMAND ${CMAKE_COMMAND} -DPROTOC=${TRNVEK_PROTOC} "-DARGUMENTS=${arguments}"
                "-DREGISTRATION_IMPORTS=portmaps.proto:symbol_table.proto" -P ${compile}
        COMMAND ${CMAKE_COMMAND} "-DHEADERS=${headers}" -P ${add_export}
        DEPENDS ${ARGN} ${compile} ${add_export}
        COMMENT "Compiling the schemas"
        VERBATIM)
    set(${result} ${sources} PARENT_SCOPE)
endfunction()
