#pragma once
// Other programs of the build tree, started by the shell from a test.

#include <string>

namespace test {

// The folder of the running test program, where the tree's other programs are built.
std::string programFolder();

enum class Streams { OutputOnly, OutputAndErrors };

// Runs the shell command and gives what it wrote (on stdout, and on stderr unless only the output is asked
// for) and its exit status (-1 when it did not exit).
int runShell(const std::string& command, std::string& output, Streams streams = Streams::OutputAndErrors);

} // namespace test
