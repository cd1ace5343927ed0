/*
 * Looks for a help flag among the arguments after the program's name, and matches the usage text's
 * stream to the exit status.
 */
#include "tools/media/ToolUsage.h"

#include <cstdio>
#include <cstring>

namespace media {

bool helpAsked(int argc, const char* const* argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return true;
    }
    return false;
}

int printUsage(const char* usage, bool asked)
{
    std::fputs(usage, asked ? stdout : stderr);
    return asked ? 0 : kUsageError;
}

} // namespace media
