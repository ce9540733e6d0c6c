// A whole build from any four files.

#include "harness/build.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const DEVICE device = HARNESS::split_files(std::string(data, data + size));
    // A database refuses some devices that are good enough for a routing graph.
    HARNESS::build(device, size % 3 == 0 ? HARNESS::TRANSLATE::WITHOUT : HARNESS::TRANSLATE::WITH);
    return 0;
}
