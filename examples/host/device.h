#pragma once

#include <string>

/// The four inputs of a build, each a stream of records in binary form.
struct DEVICE {
    std::string rtl_graph;
    std::string rtl_annotations;
    std::string blc_graph;
    std::string blc_annotations;
};
