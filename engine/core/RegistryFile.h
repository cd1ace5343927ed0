#pragma once
// The registry's file: a header line, then for each key a "K :path" line (the names from the root,
// separated by "\\") followed by its values, "D :name :number" and "S :name :text". Every field starts
// with ":" and bytes that could end or split it are written as %XX, so the file is plain text that a user
// can read and mend. Plain C++: the store on the platform floor reads, locks and writes the file.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/RegistryNode.h"

namespace os {

class RegistryFile {
public:
    static constexpr const char* kHeader = "OttumRegistry 1";
    static constexpr size_t kMaxKeyName = 255;
    static constexpr size_t kMaxValueName = 16383;
    static constexpr int kMaxDepth = 128;

    struct Reading {
        // False when the first line is not the header: nothing is read then.
        bool registryFile = true;
        // The lines (from 1) skipped as unreadable; a last line without its line end is one of them.
        std::vector<int> unreadableLines;
    };

    // Adds what the bytes hold to the tree below root; a value named twice in one key keeps its first.
    static Reading parse(const std::string& bytes, const RegistryNodeRef& root);
    // The file's bytes for the tree, keys depth first in sorted order.
    static std::string serialize(const RegistryNodeRef& root);

    static bool validKeyName(const std::string& name);
    static bool validValueName(const std::string& name);
    // The parts of a path between its "\\" separators; an empty path is one empty part.
    static std::vector<std::string> splitPath(const std::string& path);
};

} // namespace os
