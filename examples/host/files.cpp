#include "files.h"

#include <stdexcept>

namespace fs = std::filesystem;

namespace {

bool try_to_write(const fs::path& path, const CONTENTS& contents) {
    std::ofstream file(path, std::ios::binary);
    if (!file || !contents(file)) return false;
    file.close();
    return file.good();
}

std::runtime_error write_error(const fs::path& path) {
    return std::runtime_error("cannot write " + path.string());
}

/// Removes its file, unless that was renamed.
struct DRAFT {
    fs::path path;

    ~DRAFT() {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
};

}  // namespace

std::ifstream open_file(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file || fs::is_directory(path)) throw std::runtime_error("cannot read " + path.string());
    return file;
}

void write_file(const fs::path& path, const CONTENTS& contents) {
    if (!try_to_write(path, contents)) throw write_error(path);
}

void replace_file(const fs::path& path, const CONTENTS& contents) {
    // Renaming must not put a file in the place of a device, a pipe or a link.
    if (fs::exists(path) && !fs::is_regular_file(path)) return write_file(path, contents);
    const fs::path target = fs::weakly_canonical(path);

    const DRAFT draft{fs::path(target) += ".partial"};
    if (!try_to_write(draft.path, contents)) throw write_error(path);
    fs::rename(draft.path, target);
}
