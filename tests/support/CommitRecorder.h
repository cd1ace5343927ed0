#pragma once
// Records the flushes and renames of the atomic saves made while it lives, and fails one of them on
// request: failing is the errno of the step that fails, EIO for the flush, EXDEV for the rename.

#include <string>
#include <vector>

namespace test {

class CommitRecorder {
public:
    CommitRecorder();
    ~CommitRecorder();
    CommitRecorder(const CommitRecorder&) = delete;
    CommitRecorder& operator=(const CommitRecorder&) = delete;

    static std::vector<std::string> calls;
    static int failing;
};

} // namespace test
