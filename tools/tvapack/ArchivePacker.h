#pragma once
// Packs a folder into the engine's packed archive format: every file with its path relative to the folder
// (forward slashes), in byte-wise name order, so that the same tree always gives the same bytes.

#include <string>
#include <vector>

namespace tvapack {

struct PackedFile {
    std::string name;
    std::string diskPath;
};

// The files below dir in archive order; false with a message when a name cannot be stored (too long,
// holding a backslash, or equal to another ignoring ASCII case) or when there is no file.
bool collectFiles(
    const std::string& dir, const std::string& exclude, std::vector<PackedFile>& files, std::string& error);

// Writes the archive; false with a message when a file cannot be read or the output written.
bool writeArchive(const std::vector<PackedFile>& files, const std::string& outPath, std::string& error);

} // namespace tvapack
