# protoc marks the generated classes with the export macro but cannot be told where it is defined. Including the
# definition at the top of each header in HEADERS lets a host include any of them first.
foreach(header IN LISTS HEADERS)
    file(READ ${header} text)
    file(WRITE ${header} "#include <trnvek/export.h>\n${text}")
endforeach()
