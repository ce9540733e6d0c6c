#pragma once

#include <filesystem>
#include <fstream>
#include <functional>

/// Files in binary mode. Every failure throws a std::runtime_error that names the file.

std::ifstream open_file(const std::filesystem::path& path);

/// Writes the contents of a file; false if it failed in a way that the stream may not show.
using CONTENTS = std::function<bool(std::ostream&)>;

void write_file(const std::filesystem::path& path, const CONTENTS& contents);

/// Like `write_file`, but an existing file stays as it is until the new one is complete.
void replace_file(const std::filesystem::path& path, const CONTENTS& contents);
