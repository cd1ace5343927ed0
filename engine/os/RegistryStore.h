#pragma once
// The registry on Linux: one file per root, holding a tree of keys with typed values (32-bit numbers and
// texts). Names are case-insensitive and keep the case they were created with; subkeys list in sorted
// order, values in creation order. Every change rewrites the file atomically (a temporary file of its own,
// fsync, rename), so a crash leaves either the old or the new content. Processes sharing the file take an
// advisory lock on its folder, read the file again and replay their changes onto it before they write, so
// no process loses what another one stored; a change that depends on what is stored (a merge) is made in
// one update under that lock. A
// save also removes the temporary files that writers killed before their commit left there. Names are escaped in the file and never become file-system
// paths.
//
// Operations return 0 or an errno value: EINVAL for a refused name, ENOENT for a missing or deleted key,
// ENOTEMPTY for deleting a key that has subkeys, the system's error when the file cannot be written (the
// change then stays in memory and is written with the next save that can write; one still waiting when
// the store goes is lost, and the log says so).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/RegistryFile.h"
#include "engine/core/RegistryNode.h"

namespace os {

class RegistryStore {
public:
    using Key = RegistryNode;
    using KeyRef = RegistryNodeRef;
    using ValueType = RegistryValueType;

    // Reads the file when it exists. Lines it cannot read (a last line without its line end among them)
    // are skipped and logged, and the file is kept beside as "<file>.corrupt" before anything overwrites it. A file that exists but cannot be opened
    // is never overwritten: every change then fails with the error that kept it from being read.
    // Without a path, in a folder that another user owns or can write to (see checkFolders), or with a
    // file that is read-only, the store keeps every change in memory for the session, says so once in
    // the log and never touches the file; a folder that is not safe is not read either.
    explicit RegistryStore(std::string filePath);
    RegistryStore(const RegistryStore&) = delete;
    RegistryStore& operator=(const RegistryStore&) = delete;
    ~RegistryStore();

    const std::string& filePath() const { return m_filePath; }
    KeyRef root() const { return m_root; }

    // Opens, creating what is missing, the key at path below parent. With nesting the path may name
    // several levels separated by "\"; without it a "\" is refused. An empty path is the parent itself.
    int createKey(const KeyRef& parent, const std::string& path, bool nesting, KeyRef& result);
    int deleteKey(const KeyRef& parent, const std::string& name);
    int listSubkeys(const KeyRef& key, std::vector<std::string>& names);
    int listValues(const KeyRef& key, std::vector<std::string>& names);
    int setNumber(const KeyRef& key, const std::string& name, uint32_t value);
    // The text ends at its first NUL, as a registry text does.
    int setText(const KeyRef& key, const std::string& name, const std::string& text);
    ValueType getValue(const KeyRef& key, const std::string& name, uint32_t& number, std::string& text);

    // The changes between beginBatch and commitBatch are written in one locked commit; the operations
    // inside answer 0 once the change is made in memory, commitBatch the result of the write. Batches nest.
    // An outermost batch begins by reading the file again when another process changed it, so that what
    // the batch reads is what the file holds.
    void beginBatch();
    int commitBatch();
    // One locked read-modify-write of the file: under the folder's lock the store first takes what the
    // file holds, so that what body reads is the file's content, and the changes body makes are written
    // before the lock is let go, so that no other writer comes between the reading and the writing. The
    // result is commitBatch's. Inside an open batch, body's changes join that batch. Body uses this store
    // alone: another store of the same folder would wait for the lock this one holds.
    int update(const std::function<void()>& body);

    // What became of a save the lost-save handler is told of.
    enum class SaveOutcome {
        Refused,     // not written: the changes wait for the next save that can write
        Unreadable,  // the file cannot be read, so nothing is written to it
        SessionOnly, // the store keeps its changes in memory until it goes
        Written,     // the first save that wrote after one was refused
    };
    // Told, with the reason in a few words, of every save whose changes are not kept on disk (a write that
    // failed, a file that cannot be read, a store that keeps its changes in memory only), and of the first
    // save that writes after one that failed. One handler for the process; it may be called on any thread
    // that writes a store.
    using LostSaveHandler = std::function<void(SaveOutcome outcome, const std::string& reason)>;
    static void setLostSaveHandler(LostSaveHandler handler);

    // Runs before every write of a store's file, on the thread that writes and under the folder's lock:
    // there the running game makes sure it still holds its store (StoreLock::renew). One for the process;
    // setting another waits for a check that runs.
    using SaveCheck = std::function<void()>;
    static void setSaveCheck(SaveCheck check);

    // The largest file a store reads: far above any store the game writes. A larger one, and anything that
    // is not a regular file (a pipe, a device, a folder, after a link is followed), is unreadable.
    static constexpr size_t kMaxFileBytes = size_t(64) << 20;
    static constexpr size_t kMaxKeyName = RegistryFile::kMaxKeyName;
    static constexpr size_t kMaxValueName = RegistryFile::kMaxValueName;
    static constexpr int kMaxDepth = RegistryFile::kMaxDepth;

    // What identifies one version of the file.
    struct FileStamp {
        bool exists = false;
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    struct Change;
    class FolderLock;

    void load();
    // From now on changes live in memory only; the reason is logged once per process, and a change not
    // yet written is told to the lost-save handler with the short reason.
    void keepInMemory(const std::string& reason, const std::string& shortReason);
    // Keeps the changes in memory when the file exists without its owner's write permission.
    bool keepIfReadOnly();
    // Makes the change in memory and writes it, or keeps it for the batch's commit.
    int record(Change change);
    // Under the folder's lock: reads the file again, replays the pending changes onto it, writes it and
    // takes what it now holds. The changes stay pending when the write fails.
    int save();
    // Makes the folder and takes its lock. 0 with the lock, or without it when the folder turned out not to
    // be safe (the store is then in memory); else the error.
    int lockFolder(std::unique_ptr<FolderLock>& lock);
    // save's work once the folder's lock is held.
    int saveLocked();
    // Writes the tree that reloadLocked made, its answer readError, keeping the damaged bytes it found
    // aside first.
    int writeLocked(int readError, const std::string& damaged);
    // Tells the lost-save handler why the pending changes were not written; the error.
    int failed(int error);
    void tellLostIfPending(SaveOutcome outcome, const std::string& reason) const;
    static void tell(SaveOutcome outcome, const std::string& reason);
    // Takes what another process stored since this one last read or wrote the file, keeping the pending
    // changes on top.
    void refresh();
    // refresh's work once the folder's lock is held: 0, or the error that kept the file from being read
    // (the tree is then left as it was). A damaged file's bytes go to damaged.
    int reloadLocked(std::string& damaged);
    int readFile(std::string& bytes) const;
    // Reads the bytes into the tree, logging what it skips; above 0 when the file was damaged.
    int parse(const std::string& bytes, const KeyRef& root) const;
    // Keeps the damaged bytes beside the store, once they are replaced; an odd file of that name is skipped
    // with one line.
    void keepCorruptCopy(const std::string& bytes);
    int writeFile(const KeyRef& root) const;

    std::string m_filePath;
    int m_unreadable = 0; // the error that kept an existing file from being read
    bool m_inMemory = false; // nothing is read from or written to the file any more
    std::string m_memoryReason;
    bool m_toldCopyRefused = false;
    bool m_refused = false; // a save failed since the last one that wrote
    FileStamp m_seen;        // the file as this store last read or wrote it
    KeyRef m_root;
    std::vector<Change> m_pending;
    int m_batchDepth = 0;
    // Recursive: the body of an update calls the store's operations.
    std::recursive_mutex m_mutex;
};

// The folder of the store: $OTTUM_REGISTRY_DIR when set, else "$XDG_CONFIG_HOME/company/product" (default
// ~/.config).
std::string registryFolder(const std::string& company, const std::string& product);

// The process's store of a root (0 the machine's, 1 the user's) in that folder, shared by every key open
// on it and read again once nobody holds it.
std::shared_ptr<RegistryStore> openRegistryStore(const std::string& folder, int root);

} // namespace os
