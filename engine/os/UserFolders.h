#pragma once
// The per-user folders of the XDG base-directory rules, each with the company and program subfolder that
// the settings, the editor's levels and the log of this program live in.

#include <string>

namespace os {

enum class UserFolderKind {
    Config, // $XDG_CONFIG_HOME, default ~/.config
    Data,   // $XDG_DATA_HOME, default ~/.local/share
    State,  // $XDG_STATE_HOME, default ~/.local/state
};

// The user's home: $HOME, else the password database's entry, else /tmp.
std::string homeFolder();

// The base folder of a kind: its variable when that holds an absolute path, else the default below home.
std::string userBaseFolder(UserFolderKind kind);

// "<base>/<company>/<program>". Each word becomes one folder name: '/' and NUL turn into '_', and an empty,
// "." or ".." word becomes "_".
std::string userFolder(UserFolderKind kind, const std::string& company, const std::string& program);

// Creates the folder and the folders above it that are missing (mode 0700): 0, or the errno that stopped it.
int makeFolders(const std::string& folder);

} // namespace os
