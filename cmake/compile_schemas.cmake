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
    # Older releases of protoc word it "but not used".
    string(REGEX REPLACE "(^|\n)${schema}:[0-9]+:[0-9]+: warning: Import ${import} (is unused|but not used)\\.\n" "\\1"
                         errors "${errors}")
endforeach()
# A NOTICE goes to standard error, as it came from protoc.
string(STRIP "${output}${errors}" messages)
if(NOT messages STREQUAL "")
    message(NOTICE "${messages}")
endif()
if(NOT status EQUAL 0)
    message(FATAL_ERROR "protoc failed: ${status}")
endif()
