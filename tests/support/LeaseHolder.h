#pragma once
// A write lease on a file, held by a child process as a file server or an indexer holds one: another
// process's open of the file waits until the lease is broken. The child gives it up when asked to.

#include <sys/types.h>

#include <string>

namespace test {

class LeaseHolder {
public:
    // Takes the lease on the file at path, which must exist and be open nowhere else.
    explicit LeaseHolder(const std::string& path);
    // Ends the child, and its lease with it.
    ~LeaseHolder();
    LeaseHolder(const LeaseHolder&) = delete;
    LeaseHolder& operator=(const LeaseHolder&) = delete;

    // False where the file system gives no lease.
    bool held() const { return m_held; }

private:
    pid_t m_child = -1;
    bool m_held = false;
};

} // namespace test
