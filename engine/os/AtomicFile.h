#pragma once
// Puts a finished file in place of another so that a crash leaves either the old or the new file, never a
// part of one. Runs on POSIX fsync and rename here.

#include <cstdio>
#include <string>

namespace os {

// Flushes what was written through fd to the disk. A writer flushes its temporary file through its own
// descriptor before it commits it: a file made under a umask without the owner's write or read bit cannot
// be opened again. 0, or the errno.
int flushToDisk(int fd);
// The same for a stream: what it buffers is written first.
int flushToDisk(std::FILE* file);

// Renames the temporary file, flushed to disk by its writer, over the target and flushes the target's
// folder. 0, or the errno of the step that failed; on failure the temporary file is removed and the target
// is untouched.
int commitFile(const std::string& temporary, const std::string& target);

// Makes a new temporary file beside the target, named as mkstemp makes names from the target's
// ("<target>.XXXXXX"), and opens it for writing. It is created fresh (no file or link of that name is
// opened) with the mode of the target when there is one, else with newMode and the owner's read and write
// bits, which no umask takes: the player's own file must open again at the next start. Its name goes into
// temporary; the descriptor, or -1 with the errno in error when it cannot be made.
int createTemporary(const std::string& target, std::string& temporary, unsigned newMode, int& error);

// The same as a stream, a new file taking the mode a file written in place would have (0666 less the
// process's umask) with the owner's read and write bits; null when it cannot be made.
std::FILE* createTemporaryFile(const std::string& target, std::string& temporary, int& error);

// Removes the temporary files that writers killed before their commit left beside the target: the names
// mkstemp makes from the target's ("<target>.XXXXXX", six letters or digits). Only for a caller that holds
// the lock under which every writer of the target keeps its temporary file, so that none of them is live.
// The number removed.
int removeStaleTemporaries(const std::string& target);

// The system calls a commit makes, which tests replace to make a step fail or to see their order: the
// file's flush, the rename and the flush of the target's folder after it.
struct CommitCalls {
    int (*flush)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*flushFolder)(int fd);
};
// Null puts the system's fsync and rename back.
void setCommitCalls(const CommitCalls* calls);

} // namespace os
