// Reading a translate database from any bytes, and querying it.

#include <trnvek/util_streams.h>

#include "harness/database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const int format : {UTIL::ISERIALIZABLE::PB_BIN, UTIL::ISERIALIZABLE::PB_TXT}) {
        HARNESS::read_and_query(std::string(data, data + size), format);
    }
    return 0;
}
