// Every kind of text that the library reads. The first byte chooses the kind.

#include <cstdint>

#include "harness/texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<HARNESS::TEXT_INPUT>& inputs = HARNESS::text_inputs();
    if (size != 0) inputs[data[0] % inputs.size()].read(std::string(data + 1, data + size));
    return 0;
}
