#pragma once
// Runs the rest of a process as a user without privileges, so that file permissions hold for it as they
// do for a player: a superuser reads and writes whatever a mode forbids. For a death test's child.

#include <string>

namespace test {

// When the process runs as the superuser: gives the folder and everything in it to the unprivileged user,
// then becomes that user. False when that fails; a process without privileges already is left as it is.
bool becomeUnprivileged(const std::string& folder);

// A umask as a case's name: "Umask0277".
std::string umaskName(unsigned mask);

// Ends the process: 0 when failures is empty, else 1 after writing them to standard error.
[[noreturn]] void endChild(const std::string& failures);

// A child's checks: each one that does not hold is noted in failures, a line each, for endChild.
struct ChildChecks {
    void operator()(bool holds, const std::string& what)
    {
        if (!holds)
            failures += what + "\n";
    }
    std::string failures;
};

} // namespace test
