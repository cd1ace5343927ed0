#pragma once
// A data tool's usage: asked for (--help or -h), it goes to standard output and the tool ends with 0; after
// a wrong command line it goes to standard error and the tool ends with 2.

namespace media {

constexpr int kUsageError = 2;

bool helpAsked(int argc, const char* const* argv);
// Prints the usage where it belongs and gives the status the tool ends with.
int printUsage(const char* usage, bool asked);

} // namespace media
