#pragma once

#include <string>
#include <vector>

#include "harness/outcome.h"

namespace HARNESS {

/// One of the kinds of text that the library reads.
struct TEXT_INPUT {
    const char* name;
    /// A good text that fits the small device.
    std::string sample;
    /// Reads a text of this kind, for the small device, and makes use of what it has read.
    OUTCOME (*read)(const std::string& text);
};

const std::vector<TEXT_INPUT>& text_inputs();

}  // namespace HARNESS
