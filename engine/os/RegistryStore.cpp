/*
 * Keeps a tree of keys and values in memory and mirrors it in one file that other processes may
 * write too. A setter applies its change to the tree, queues it in m_pending and saves, unless a
 * batch is open. A save locks the folder, reads the file afresh, replays the queue on it and puts
 * a new file in place, so other writers' changes survive. Where the file must not or cannot be
 * written, the store works on in memory and tells the lost-save handler. The store's recursive
 * mutex comes first, then the folder lock.
 */
#include "engine/os/RegistryStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>

#include "engine/core/App.h"
#include "engine/os/AtomicFile.h"
#include "engine/os/RegularFile.h"
#include "engine/os/UserFolders.h"

namespace os {

// One change as it is made in memory and replayed onto the file's content before a write.
struct RegistryStore::Change {
    enum class Kind { CreateKey, DeleteKey, SetValue } kind;
    std::vector<std::string> path; // of the key that is created, or that holds the value or the deleted key
    std::string name;
    ValueType type = ValueType::None;
    uint32_t number = 0;
    std::string text;

    // CreateKey has no branch of its own: walking the path with Key::child makes what is missing.
    // The same walk lets a value be set under a key that another writer deleted meanwhile.
    void apply(const KeyRef& root) const
    {
        KeyRef key = root;
        for (const std::string& part : path)
            key = Key::child(key, part);
        if (kind == Kind::DeleteKey) {
            auto it = key->children.find(Key::fold(name));
            // A key that another writer gave subkeys in the meantime stays, as any key with subkeys does.
            if (it != key->children.end() && it->second->children.empty()) {
                // Handles to the key may still be held elsewhere; the mark makes later calls with
                // them answer ENOENT.
                it->second->deleted = true;
                key->children.erase(it);
            }
        } else if (kind == Kind::SetValue) {
            // An existing value keeps the spelling of its name and its place in the list; the type
            // and contents are replaced.
            Key::Value* value = key->findValue(Key::fold(name));
            if (!value) {
                key->values.push_back(Key::Value{name, type, 0, ""});
                value = &key->values.back();
            }
            value->type = type;
            value->number = number;
            value->text = text;
        }
    }
};

namespace {

void report(const std::string& text)
{
    // Passed through "%s" because a path in the text may contain a percent sign.
    if (engine::App* app = engine::getApp())
        app->logEngine("%s", text.c_str());
    else
        std::fputs(text.c_str(), stderr);
}

bool pastCap(unsigned long long size)
{
    return size > RegistryStore::kMaxFileBytes;
}

// Returns 0 or the errno. A write may take part of the data: if 6 of 10 bytes go out, the next
// round starts at byte 6 with 4 left.
int writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        done += static_cast<size_t>(written);
    }
    return 0;
}

} // namespace

// An advisory lock on a folder, held while it lives; the folder stays free of lock files.
class RegistryStore::FolderLock {
public:
    // Waits until any other holder lets go. The lock belongs to this one open of the folder, so a
    // second FolderLock on it waits even in the same process; a thread must not take another while
    // it holds one.
    explicit FolderLock(const std::string& folder)
    {
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            // A signal may interrupt the wait, which then starts again; other errors are kept for
            // error(), and the lock is not held.
            if (errno != EINTR) {
                m_error = errno;
                break;
            }
        }
    }
    ~FolderLock()
    {
        // Closing the descriptor also gives up the lock.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

namespace {

// A missing file gives the default stamp, so two looks at a missing file compare equal. The inode
// is included because a save puts a new file in place, which can match the old one in size.
RegistryStore::FileStamp stampOf(const std::string& path)
{
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return {};
    return {true, file.st_dev, file.st_ino, file.st_size, file.st_mtim.tv_sec, file.st_mtim.tv_nsec};
}

// The handler and the check below are shared by all stores of the process, so each has a mutex of
// its own apart from the stores' mutexes.
std::mutex g_lostSaveMutex;
RegistryStore::LostSaveHandler g_lostSaveHandler;
std::mutex g_saveCheckMutex;
RegistryStore::SaveCheck g_saveCheck;

std::string unsafeFolderReason(const std::string& folder)
{
    return "Registry store " + folder
        + ": the folder is not this user's alone, settings and progress are kept for this session only.\n";
}

std::string unsafeFolderShortReason(const std::string& folder)
{
    return "the folder " + folder + " is not this user's alone";
}

// "a/b.reg" gives "a", "/b.reg" gives "/" and a bare "b.reg" gives ".".
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

RegistryStore::RegistryStore(std::string filePath)
    : m_filePath(std::move(filePath)), m_root(std::make_shared<Key>())
{
    load();
}

RegistryStore::~RegistryStore()
{
    // Changes are left here when the last save failed or a batch was never committed. They are
    // reported, with no further attempt to write them.
    if (m_pending.empty())
        return;
    const size_t count = m_pending.size();
    report("Registry store " + m_filePath + ": " + std::to_string(count)
        + (count == 1 ? " change" : " changes") + " still not written, lost.\n");
}

// Returns 0 or the errno; on an error bytes is empty, so a partly read file is never parsed.
int RegistryStore::readFile(std::string& bytes) const
{
    bytes.clear();
    int error = 0;
    const int fd = openRegular(m_filePath.c_str(), O_RDONLY, 0, error);
    if (fd < 0)
        return error;
    // A file that says it is too large is not read at all; one that grows while it is read stops at the cap.
    struct stat info {};
    if (::fstat(fd, &info) == 0 && pastCap(static_cast<unsigned long long>(info.st_size)))
        error = EFBIG;
    char buffer[65536];
    while (error == 0) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            error = errno;
        if (got <= 0)
            break;
        if (pastCap(bytes.size() + static_cast<size_t>(got)))
            error = EFBIG;
        else
            bytes.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    if (error != 0)
        bytes.clear();
    return error;
}

void RegistryStore::keepInMemory(const std::string& reason, const std::string& shortReason)
{
    m_inMemory = true;
    m_memoryReason = shortReason;
    // The handler must be told before the queue is cleared, because tellLostIfPending stays silent
    // when it is empty.
    tellLostIfPending(SaveOutcome::SessionOnly, shortReason);
    m_pending.clear();
    static std::mutex mutex;
    static std::set<std::string> told;
    std::lock_guard<std::mutex> lock(mutex);
    // Each reason is reported once per process, however many stores run into it.
    if (told.insert(reason).second)
        report(reason);
}

void RegistryStore::load()
{
    if (m_filePath.empty()) {
        keepInMemory("Registry store: no home folder, settings and progress are kept for this session only.\n",
            "there is no home folder to keep it in");
        return;
    }
    const std::string folder = folderOf(m_filePath);
    // Other errors, such as a folder that does not exist yet, are passed over here: reading the
    // file shows whether they matter.
    if (checkFolders(folder) == EPERM) {
        // Another user could have put this file there, or could take it away.
        keepInMemory(unsafeFolderReason(folder), unsafeFolderShortReason(folder));
        return;
    }
    std::string bytes;
    // Taken before the read: if the file changes in between, the stamp no longer matches and a
    // later refresh reads it again.
    m_seen = stampOf(m_filePath);
    const int error = readFile(bytes);
    // A missing file is an ordinary first start with an empty tree.
    if (error == ENOENT)
        return;
    if (error != 0) {
        // A file that exists but cannot be read is never replaced by what little this store knows.
        m_unreadable = error;
        report("Registry store " + m_filePath + ": unreadable, changes will not be saved.\n");
        return;
    }
    // The lines that could be read are used all the same; the raw bytes are set aside before a
    // save replaces the file without the bad ones.
    if (parse(bytes, m_root) > 0)
        keepCorruptCopy(bytes);
    // Comes after the parse, so the settings of a read-only file are still loaded.
    keepIfReadOnly();
}

// Looks at the owner's write bit itself, because a save puts a new file in place of the old one
// and the old one's mode would not prevent that.
bool RegistryStore::keepIfReadOnly()
{
    struct stat file {};
    if (::stat(m_filePath.c_str(), &file) != 0 || (file.st_mode & S_IWUSR) != 0)
        return false;
    // Whoever made the file read-only wants it left as it is.
    keepInMemory("Registry store " + m_filePath
        + ": the file is read-only, changes are kept for this session only.\n", m_filePath + " is read-only");
    return true;
}

void RegistryStore::keepCorruptCopy(const std::string& bytes)
{
    const std::string path = m_filePath + ".corrupt";
    int error = 0;
    // A new copy is the player's alone, as the store is, whatever the umask; a link there is not followed
    // out of the folder.
    int fd = openRegular(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600, error);
    // An existing copy is opened again and overwritten, so the latest damaged content is the one
    // kept.
    if (fd >= 0 && ::fchmod(fd, 0600) != 0)
        error = errno;
    else if (fd < 0 && error == EEXIST)
        fd = openRegular(path.c_str(), O_WRONLY | O_NOFOLLOW, 0, error);
    if (error == 0)
        error = writeAll(fd, bytes);
    // An older, longer copy would leave its tail behind: after 200 bytes written over 300, this
    // cuts the last 100.
    if (error == 0 && ::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0)
        error = errno;
    if (fd >= 0)
        ::close(fd);
    // The exchange runs only on failure, so each store reports the first refused copy and is
    // silent about later ones. The failure does not stop the save itself.
    if (error == 0 || std::exchange(m_toldCopyRefused, true))
        return;
    // A pipe that nobody reads answers ENXIO to an open that does not wait.
    const bool odd = error == EINVAL || error == EISDIR || error == ENXIO || error == ELOOP;
    report("Registry store " + path + ": " + (odd ? std::string("no regular file") : std::strerror(error))
        + ", the damaged store is not kept aside.\n");
}

// Returns the number of complaints. A file of another kind counts as one, so callers treat it as
// damaged and keep a copy.
int RegistryStore::parse(const std::string& bytes, const KeyRef& root) const
{
    const RegistryFile::Reading reading = RegistryFile::parse(bytes, root);
    if (!reading.registryFile) {
        report("Registry store " + m_filePath + ": not a registry file, ignored.\n");
        return 1;
    }
    for (const int line : reading.unreadableLines)
        report("Registry store " + m_filePath + ": line " + std::to_string(line) + " unreadable, skipped.\n");
    return static_cast<int>(reading.unreadableLines.size());
}

// The content is complete and flushed in a temporary file before it takes the real name, so an
// interrupted save leaves the old file whole. An error on the way removes the temporary file.
int RegistryStore::writeFile(const KeyRef& root) const
{
    std::string temporary;
    int error = 0;
    // The new file keeps the permissions the player gave the old one; a first one is the player's alone.
    const int fd = createTemporary(m_filePath, temporary, 0600, error);
    if (fd < 0)
        return error;
    error = writeAll(fd, RegistryFile::serialize(root));
    if (error == 0)
        error = flushToDisk(fd);
    // The close must happen in any case, but its error counts only when nothing failed earlier.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return error;
    }
    return commitFile(temporary, m_filePath);
}

// Returns 0 also when the store lives in memory only: callers go on as if saved, and the handler
// learns of the loss.
int RegistryStore::save()
{
    if (m_inMemory) {
        tellLostIfPending(SaveOutcome::SessionOnly, m_memoryReason);
        m_pending.clear();
        return 0;
    }
    if (m_unreadable != 0) {
        tellLostIfPending(
            SaveOutcome::Unreadable, m_filePath + " cannot be read: " + std::strerror(m_unreadable));
        // The queue is kept, so every further save with changes in it tells the handler again.
        return m_unreadable;
    }
    if (m_pending.empty())
        return 0;
    std::unique_ptr<FolderLock> lock;
    if (const int error = lockFolder(lock))
        return failed(error);
    // No error and no lock means that lockFolder found the folder shared with others and switched
    // the store to memory.
    return lock ? saveLocked() : 0;
}

int RegistryStore::lockFolder(std::unique_ptr<FolderLock>& lock)
{
    const std::string folder = folderOf(m_filePath);
    // The folder must exist before it can be locked, as the lock is taken on the folder itself.
    if (const int error = makeFolders(folder)) {
        if (error != EPERM)
            return error;
        keepInMemory(unsafeFolderReason(folder), unsafeFolderShortReason(folder));
        return 0;
    }
    lock = std::make_unique<FolderLock>(folder);
    const int error = lock->error();
    if (error != 0)
        lock.reset();
    return error;
}

// A read error does not end the save here; writeLocked first sees whether the file has become
// read-only and clears old temporary files.
int RegistryStore::saveLocked()
{
    std::string damaged;
    const int error = reloadLocked(damaged);
    return writeLocked(error, damaged);
}

// The folder lock must be held, and unless readError is set the tree must hold the file's current
// content with the queue on top, since m_root is written as it is.
int RegistryStore::writeLocked(int readError, const std::string& damaged)
{
    if (keepIfReadOnly())
        return 0;
    {
        // The check runs with its mutex held, so it must not call setSaveCheck itself.
        const std::lock_guard<std::mutex> lock(g_saveCheckMutex);
        if (g_saveCheck)
            g_saveCheck();
    }
    // Every writer keeps its temporary file under this lock, so any left now was a killed save's.
    if (const int stale = removeStaleTemporaries(m_filePath))
        report("Registry store " + m_filePath + ": removed " + std::to_string(stale)
            + " temporary file(s) of interrupted saves.\n");
    // Without the file's current content a write would wipe out what other writers put there.
    if (readError != 0)
        return failed(readError);
    // Must come before writeFile, which replaces the damaged content.
    if (!damaged.empty())
        keepCorruptCopy(damaged);
    if (const int written = writeFile(m_root))
        return failed(written);
    // Cleared only once the new file is in place; after a failure the changes stay queued for the
    // next save.
    m_pending.clear();
    // The stamp of the file just written, so that refresh does not take this store's own save for
    // a foreign one.
    m_seen = stampOf(m_filePath);
    // Success is told only after an earlier refusal, as the news that saving works again.
    if (std::exchange(m_refused, false))
        tell(SaveOutcome::Written, m_filePath);
    return 0;
}

int RegistryStore::failed(int error)
{
    m_refused = true;
    tellLostIfPending(SaveOutcome::Refused, m_filePath + " cannot be written: " + std::strerror(error));
    return error;
}

void RegistryStore::tellLostIfPending(SaveOutcome outcome, const std::string& reason) const
{
    if (!m_pending.empty())
        tell(outcome, reason);
}

void RegistryStore::tell(SaveOutcome outcome, const std::string& reason)
{
    // Copied under the mutex and called outside it, so a handler may itself set another handler.
    LostSaveHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_lostSaveMutex);
        handler = g_lostSaveHandler;
    }
    if (handler)
        handler(outcome, reason);
}

void RegistryStore::setLostSaveHandler(LostSaveHandler handler)
{
    std::lock_guard<std::mutex> lock(g_lostSaveMutex);
    g_lostSaveHandler = std::move(handler);
}

void RegistryStore::setSaveCheck(SaveCheck check)
{
    const std::lock_guard<std::mutex> lock(g_saveCheckMutex);
    g_saveCheck = std::move(check);
}

// Picks up other writers' changes, and does nothing while the stamp is unchanged. On failure the
// tree stays as it was, without a report; the next save meets the same trouble and tells it.
void RegistryStore::refresh()
{
    if (m_inMemory || m_unreadable != 0 || stampOf(m_filePath) == m_seen)
        return;
    const std::string folder = folderOf(m_filePath);
    const FolderLock lock(folder);
    if (lock.error() != 0 || checkFolders(folder) != 0)
        return;
    // The damaged bytes are not needed here: nothing is overwritten yet, and a save reads the file
    // again and keeps the copy then.
    std::string damaged;
    reloadLocked(damaged);
}

// Needs the folder lock. A missing file counts as empty; any other read error leaves the tree and
// the stamp as they were.
int RegistryStore::reloadLocked(std::string& damaged)
{
    damaged.clear();
    const FileStamp stamp = stampOf(m_filePath);
    std::string bytes;
    if (const int error = readFile(bytes); error != 0 && error != ENOENT)
        return error;
    KeyRef fresh = std::make_shared<Key>();
    if (parse(bytes, fresh) > 0)
        damaged = std::move(bytes);
    // Replayed in the order they were made, on top of the file. If another writer stored A=1 and
    // B=2 while A=3 is queued here, the result is A=3 and B=2.
    for (const Change& change : m_pending)
        change.apply(fresh);
    Key::adopt(m_root, fresh);
    m_seen = stamp;
    return 0;
}

// Runs body as one read-change-write under the folder lock, so no other writer using that lock
// comes in between. An update inside another or inside a batch takes no lock and leaves the saving
// to the outermost one.
int RegistryStore::update(const std::function<void()>& body)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::unique_ptr<FolderLock> folderLock;
    int readError = 0;
    std::string damaged;
    // Read whatever the stamp says: a file another writer replaced twice within one tick of the file
    // system's clock can come back with the inode, size and time this store saw last.
    if (m_batchDepth == 0 && !m_inMemory && m_unreadable == 0 && !m_filePath.empty()
        && lockFolder(folderLock) == 0 && folderLock)
        readError = reloadLocked(damaged);
    // While the depth is above zero, record only queues, so the setters in body do not try to take
    // the folder lock a second time.
    ++m_batchDepth;
    body();
    // Calling save below with the folder lock still held happens only for a store in memory, where
    // it returns before it would lock.
    if (--m_batchDepth > 0)
        return 0;
    // Without the folder's lock (or with the store in memory now) as any other save, which says why.
    if (!folderLock || m_inMemory)
        return save();
    // The tree holds what the file held under this lock with every change on top: no need to read it again.
    return m_pending.empty() ? 0 : writeLocked(readError, damaged);
}

// The change takes effect in memory first and stays there even if the save fails; the returned
// error concerns the file alone.
int RegistryStore::record(Change change)
{
    change.apply(m_root);
    m_pending.push_back(std::move(change));
    return m_batchDepth > 0 ? 0 : save();
}

void RegistryStore::beginBatch()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // Only the outermost batch reads the file, so the tree is not exchanged halfway through one.
    if (m_batchDepth++ == 0)
        refresh();
}

int RegistryStore::commitBatch()
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // A commit without a matching begin is ignored, which keeps the depth from going negative.
    if (m_batchDepth == 0)
        return 0;
    // An inner commit, say from depth 2 to 1, leaves the changes queued; the one that reaches 0
    // writes them together.
    return --m_batchDepth > 0 ? 0 : save();
}

int RegistryStore::createKey(const KeyRef& parent, const std::string& path, bool nesting, KeyRef& result)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    result = nullptr;
    if (!parent || parent->deleted)
        return ENOENT;
    // An empty path stands for the parent itself.
    if (path.empty()) {
        result = parent;
        return 0;
    }
    if (!nesting && path.find('\\') != std::string::npos)
        return EINVAL;
    const std::vector<std::string> parts = RegistryFile::splitPath(path);
    // All parts are checked before anything is made, so a bad name at the end leaves no half of
    // the path behind.
    for (const std::string& part : parts) {
        if (!RegistryFile::validKeyName(part))
            return EINVAL;
    }
    // A parent at depth 3 with a path of two parts needs depth 5 to be allowed.
    if (parent->depth + static_cast<int>(parts.size()) > kMaxDepth)
        return EINVAL;
    KeyRef key = parent;
    for (const std::string& part : parts) {
        if (!key)
            break;
        // Searches without Key::child, which would make the missing key. A key that already exists
        // is returned with no change recorded and no write.
        auto it = key->children.find(Key::fold(part));
        key = it == key->children.end() ? nullptr : it->second;
    }
    if (key) {
        result = key;
        return 0;
    }
    std::vector<std::string> full = parent->path();
    full.insert(full.end(), parts.begin(), parts.end());
    const int error = record(Change{Change::Kind::CreateKey, full, "", ValueType::None, 0, ""});
    // Found again from the root: the write may have found the parent deleted by another writer and made
    // the path anew.
    key = m_root;
    for (const std::string& part : full)
        key = Key::child(key, part);
    // Set even when the save failed, since the key exists in memory and can be used.
    result = key;
    return error;
}

int RegistryStore::deleteKey(const KeyRef& parent, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!parent || parent->deleted)
        return ENOENT;
    if (!RegistryFile::validKeyName(name))
        return EINVAL;
    auto it = parent->children.find(Key::fold(name));
    if (it == parent->children.end())
        return ENOENT;
    // Only a key without subkeys can be deleted; its values go with it. Change::apply tests this
    // again, because the file may have gained subkeys by the time of the save.
    if (!it->second->children.empty())
        return ENOTEMPTY;
    return record(Change{Change::Kind::DeleteKey, parent->path(), name, ValueType::None, 0, ""});
}

// Names are added to what the vector already holds, in their stored spelling rather than the
// folded form used for lookup.
int RegistryStore::listSubkeys(const KeyRef& key, std::vector<std::string>& names)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!key || key->deleted)
        return ENOENT;
    for (const auto& [folded, child] : key->children)
        names.push_back(child->name);
    return 0;
}

int RegistryStore::listValues(const KeyRef& key, std::vector<std::string>& names)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!key || key->deleted)
        return ENOENT;
    for (const Key::Value& value : key->values)
        names.push_back(value.name);
    return 0;
}

int RegistryStore::setNumber(const KeyRef& key, const std::string& name, uint32_t number)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!key || key->deleted)
        return ENOENT;
    if (!RegistryFile::validValueName(name))
        return EINVAL;
    return record(Change{Change::Kind::SetValue, key->path(), name, ValueType::Number, number, ""});
}

int RegistryStore::setText(const KeyRef& key, const std::string& name, const std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!key || key->deleted)
        return ENOENT;
    if (!RegistryFile::validValueName(name))
        return EINVAL;
    // The text ends at its first NUL: "ab", NUL, "cd" is stored as "ab". Without one, find gives
    // npos and substr takes the whole.
    return record(
        Change{Change::Kind::SetValue, key->path(), name, ValueType::Text, 0, text.substr(0, text.find('\0'))});
}

// On None number and text are left untouched; otherwise both are filled whatever the type, so the
// caller must go by the returned type.
RegistryStore::ValueType RegistryStore::getValue(
    const KeyRef& key, const std::string& name, uint32_t& number, std::string& text)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!key || key->deleted || !RegistryFile::validValueName(name))
        return ValueType::None;
    const Key::Value* value = key->findValue(Key::fold(name));
    if (!value)
        return ValueType::None;
    number = value->number;
    text = value->text;
    return value->type;
}

std::string registryFolder(const std::string& company, const std::string& product)
{
    const char* override = std::getenv("OTTUM_REGISTRY_DIR");
    // An empty variable counts as unset. A set one is used as it stands, with neither company nor
    // product added.
    if (override && *override)
        return override;
    return userFolder(UserFolderKind::Config, company, product);
}

std::shared_ptr<RegistryStore> openRegistryStore(const std::string& folder, int root)
{
    static std::mutex mutex;
    // While somebody holds a store, others asking for the same path share it, and with it one tree
    // and one queue. The weak pointers do not keep it alive, so it is loaded anew after the last
    // holder is gone.
    static std::map<std::string, std::weak_ptr<RegistryStore>> stores;
    const std::string name = root == 0 ? "/machine.reg" : "/user.reg";
    const std::string path = folder.empty() ? std::string() : folder + name;
    // Held while the store is built and loaded, so two threads cannot each make one for the same
    // file.
    std::lock_guard<std::mutex> lock(mutex);
    // Without a folder both stores have an empty path; the name as key keeps the machine's and the
    // user's apart.
    std::weak_ptr<RegistryStore>& slot = stores[folder.empty() ? name : path];
    std::shared_ptr<RegistryStore> store = slot.lock();
    if (!store) {
        store = std::make_shared<RegistryStore>(path);
        slot = store;
    }
    return store;
}

} // namespace os
