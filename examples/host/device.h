#pragma once

#include <filesystem>
#include <string>

#include <trnvek/trnvek.h>

/// The four inputs of a build, each a stream of records in binary form.
struct DEVICE {
    std::string rtl_graph;
    std::string rtl_annotations;
    std::string blc_graph;
    std::string blc_annotations;
};

/// Hands a new build its inputs.
void read_device(VEK::API& api, const DEVICE& device);

/// The same from the files rtl.graph, rtl.ann, blc.graph and blc.ann. Throws if one of them cannot be opened.
void read_device(VEK::API& api, const std::filesystem::path& folder);
