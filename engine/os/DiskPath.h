#pragma once
// Disk paths as the game names them, on a case-sensitive file system: the data names its folders in mixed
// case, so a path that does not exist as written is matched without regard to ASCII case, folder by
// folder. Runs on std::filesystem here.

#include <string>

namespace os {

// The existing path that matches, or the path unchanged when nothing matches. Paths use forward slashes.
std::string resolveDiskPath(const std::string& path);
// True when the path, resolved as above, names a file or a folder.
bool diskPathExists(const std::string& path);

} // namespace os
