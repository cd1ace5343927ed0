#pragma once
// Records the flushes and renames of the atomic saves made while it lives, and fails one of them on
// request: failing is the errno of the step that fails, EIO for the flush, any other for the rename.

#include <string>
#include <vector>

namespace test {

class CommitRecorder {
public:
    CommitRecorder();
    ~CommitRecorder();
    CommitRecorder(const CommitRecorder&) = delete;
    CommitRecorder& operator=(const CommitRecorder&) = delete;

    // In order: "flush" (the file), "rename", "flush folder" (the target's, after the rename).
    static std::vector<std::string> calls;
    // The size of the file each "flush" found: a flush before the last bytes reached the file saves less.
    static std::vector<long long> flushedBytes;
    static int failing;
};

} // namespace test
