# Runs PROTOC with the ARGUMENTS list and passes on what it prints, except the warning for each import of
# REGISTRATION_IMPORTS ("schema.proto:import.proto" pairs): such an import is there only so that the imported schema
# registers first, no field uses it, and protoc has no way to be told so.
execute_process(
    COMMAND ${PROTOC} ${ARGUMENTS}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
foreach(pair IN LISTS REGISTRATION_IMPORTS)
    string(REPLACE ":" ";" pair "${pair}")
    list(GET pair 0 schema)
    list(GET pair 1 import)
    string(REPLACE "." "\\." schema "${schema}")
    string(REPLACE "." "\\." import "${import}")
    string(REGEX REPLACE "(^|\n)${schema}:[0-9]+:[0-9]+: warning: Import ${import} is unused\\.\n" "\\1" errors
                         "${errors}")
endforeach()
# A message type of protoc's goes to standard error, where the build shows it.
string(STRIP "${output}${errors}" messages)
if(NOT messages STREQUAL "")
    message(NOTICE "${messages}")
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "protoc failed: ${status}")
endif()
