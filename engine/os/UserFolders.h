#pragma once
// The per-user folders of the XDG base-directory rules, each with the company and program subfolder that
// the settings, the editor's levels and the log of this program live in, and the checks that keep them
// out of other users' reach.

#include <string>

namespace os {

enum class UserFolderKind {
    Config, // $XDG_CONFIG_HOME, default ~/.config
    Data,   // $XDG_DATA_HOME, default ~/.local/share
    State,  // $XDG_STATE_HOME, default ~/.local/state
};

// The user's home: $HOME, else the password database's entry; empty when neither names an absolute path.
std::string homeFolder();

// The base folder of a kind: its variable when that holds an absolute path, else the default below home;
// empty without a home.
std::string userBaseFolder(UserFolderKind kind);

// "<base>/<company>/<program>", empty without a base. Each word becomes one folder name: '/' and NUL turn
// into '_', and an empty, "." or ".." word becomes "_".
std::string userFolder(UserFolderKind kind, const std::string& company, const std::string& program);

// Whether the folders of the path that exist are safe to keep this user's files in: each is a folder owned
// by this user or by root that no other user can write to. A folder others may write to is taken only when
// it is root's and sticky (as /tmp is), where nobody else can move or remove what this user made in it.
// A link on the way must belong to this user or to root as well. 0, ENOTDIR for a component that is no
// folder, EPERM for one that another user could change, or the errno that kept a component from being
// looked at; a missing component ends the check with 0.
int checkFolders(const std::string& folder);

// Creates the folder and the folders above it that are missing (mode 0700, whatever the umask), checking
// every component it makes or takes as checkFolders does: 0, or the errno that stopped it.
int makeFolders(const std::string& folder);

} // namespace os
