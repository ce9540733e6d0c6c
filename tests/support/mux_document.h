#pragma once

#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <absl/strings/str_join.h>

#include <trnvek/h2v_mux_translator.h>

namespace TESTING {

inline std::unique_ptr<H2V_IMUX_TRANSLATOR> create_translator() {
    return std::unique_ptr<H2V_IMUX_TRANSLATOR>(h2v_create_mux_translator());
}

/// "CLASS=H LENGTH=4 ...".
inline std::string params_of(const PB::MUX_DESCRIPTION& mux) {
    return absl::StrJoin(mux.mux_params(), " ", [](std::string* out, const PB::MUX_DESCRIPTION_PARAM& param) {
        *out += param.name() + "=" + param.value();
    });
}

/// Each is "in>out", then " hipi" for a HIPI path, then " outer/inner=value" for each of its settings.
inline std::vector<std::string> paths_of(const PB::MUX_DESCRIPTION& mux) {
    std::vector<std::string> paths;
    for (const auto& path : mux.mux_paths()) {
        paths.push_back(path.in() + ">" + path.out() + (path.is_hipi_path() ? " hipi" : ""));
    }
    for (const auto& settings : mux.settings()) {
        for (const auto& setting : settings.setting()) {
            const auto& names = mux.subpaths().at(static_cast<int>(setting.subpath_index())).name();
            paths.at(settings.path_index()) += " " + absl::StrJoin(names, "/") + "=" + setting.value();
        }
    }
    return paths;
}

/// Gives a text, and then fails where another stream would end.
class BREAKING_STREAM : private std::stringbuf, public std::istream {
public:
    explicit BREAKING_STREAM(const std::string& text) : std::stringbuf(text), std::istream(this) {}

private:
    std::stringbuf::int_type underflow() override { throw std::ios::failure("the device is gone"); }
};

}  // namespace TESTING
