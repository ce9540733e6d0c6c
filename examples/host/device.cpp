/*
 * Feeds the API its four inputs from memory or from files. Both overloads make temporary streams
 * and leave the order of reading to read_streams: rtl before blc, and each graph before its
 * annotations.
 */
#include "device.h"

#include <sstream>

#include "files.h"

namespace {

void read_streams(VEK::API& api, std::istream&& rtl_graph, std::istream&& rtl_annotations, std::istream&& blc_graph,
                  std::istream&& blc_annotations) {
    api.read_rtl_graph(rtl_graph);
    api.read_rtl_annotation(rtl_annotations);
    api.read_blc_graph(blc_graph);
    api.read_blc_annotation(blc_annotations);
}

}  // namespace

void read_device(VEK::API& api, const DEVICE& device) {
    read_streams(api, std::istringstream(device.rtl_graph), std::istringstream(device.rtl_annotations),
                 std::istringstream(device.blc_graph), std::istringstream(device.blc_annotations));
}

void read_device(VEK::API& api, const std::filesystem::path& folder) {
    if (!std::filesystem::is_directory(folder)) throw std::runtime_error("there is no folder " + folder.string());
    // Arguments are evaluated before the call, so all four files are open before the first is
    // read, and a missing one throws while the API has received nothing.
    read_streams(api, open_file(folder / "rtl.graph"), open_file(folder / "rtl.ann"), open_file(folder / "blc.graph"),
                 open_file(folder / "blc.ann"));
}
