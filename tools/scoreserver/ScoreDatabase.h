#pragma once
// The score service's store in SQLite: one best row per player name in each (game, mode) table, ranked by
// points and then by the order in which the row reached them, trimmed to the rows a client is shown; and
// the tokens it accepted with the time each came, so that a submission sent twice is refused as seen
// before. Tokens are kept for a while only: a submission that was taken once can never change its table
// again, since a player's row only rises and the rows that pushed it out stay above it, so a replay after
// its token is forgotten is answered as a score not above the player's best and stores nothing. A batch of
// submissions is one transaction, synced before any of them is answered. Every statement binds its values.
// The file is checked when it is opened, and a statement that finds it damaged marks it so. In WAL mode
// only the store's own checkpoints write the file itself: their size and modification time are noted, and a
// file found otherwise was written by another program (a copy over it), which leaves it damaged as well.
// A damaged file is written no more, not even by the checkpoint of a close. (The change time is not
// compared: a chmod, a chown or a new hard link moves it without a write.) The journal beside the file
// (PATH-wal) is watched as well: SQLite goes on writing the one it holds open after its name is removed or
// names another file, and what it writes there would be lost with the process. Such a journal is the only
// copy of its pages, so it is never checkpointed into the file (a checkpoint cut short by a full disk would
// leave the file torn and the journal gone): the file with it is written whole into a new file beside it,
// which then takes the path, and is opened. So is the index (PATH-shm): another program that opens the file
// after its index was removed makes a new one, and the two no longer see each other's locks; the journal
// held is still whole under its name, so it is checkpointed through the index held, and the file opened
// again. A name is looked at as itself: a symbolic link there is another file. The open file is locked
// (DatabaseFileLock) before SQLite reads it, and the file a rewrite makes is locked before it takes the path;
// what comes to the names beside the path between that and the open is set aside, not read as its own.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DatabaseLock.h"

struct sqlite3;

namespace scoreserver {

struct ScoreRow {
    std::string name;
    int32_t points = 0;
    int32_t level = 0;
};

struct Submission {
    std::string game;
    std::string mode;
    std::string name;
    std::string token;
    int32_t points = 0;
    int32_t level = 0;
};

struct SubmitOutcome {
    // 200 accepted (rank 0 when the row did not enter the table), 409 token seen before, 500 not stored,
    // 503 not taken while the file is not in place or is damaged.
    int status = 500;
    int32_t rank = 0;
    std::string reason;
};

// A file as lstat names it: which it is, and its size and modification time.
struct FileMark {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modified = 0;
    bool link = false;
    // False with errno set when the path names no file that can be looked at.
    static bool of(const std::string& path, FileMark& mark);
    bool sameFile(const FileMark& other) const { return device == other.device && inode == other.inode; }
    bool operator==(const FileMark&) const = default;
};

class ScoreDatabase {
public:
    enum class FileState {
        // The path names the open file, as the store's own writes left it.
        InPlace,
        // The path names another file or none.
        Moved,
        // Written by another program, or found damaged by a statement or the check at open.
        Damaged,
        // The file is in place, but the journal's name names another file than the journal held, or none.
        JournalLost,
        // The file and its journal are in place, but the index's name names another file than the index
        // held, or none.
        IndexLost,
    };

    explicit ScoreDatabase(int32_t tableRows);
    ~ScoreDatabase();
    ScoreDatabase(const ScoreDatabase&) = delete;
    ScoreDatabase& operator=(const ScoreDatabase&) = delete;

    // Opens or creates the file, locks it, checks it and brings an older layout up to date; false with the
    // reason in error (damaged() tells a damaged file, another service's lock on it refuses it).
    bool open(const std::string& path, std::string& error);
    // Closes the file and opens the one its path names now (never creating one); after a rewrite, what has
    // come to the names of its journal and index since is moved aside first (to NAME.after-rewrite). False
    // with the reason in error, the store then closed.
    bool reopen(std::string& error);
    void close();
    // Empties the journal held into the file and closes it: for a file that its path no longer names, whose
    // journal SQLite would leave beside the path (a moved file is not checkpointed on close), where the next
    // file opened under the path would read it as its own; and for an index whose name was removed or names
    // another file (that name is removed then, for the next open to make its own). For a journal whose name
    // was removed or names another file, whose pages live nowhere else, the file with it is written into a
    // new file, which replaces the file and the names beside it. While it cannot be done (another connection
    // reads the file, the disk is full) the file stays open and as it was; false then, with the reason in
    // error.
    bool checkpointAndClose(std::string& error);
    // The file is open and its journal's name no longer names the journal held: closed now, the pages the
    // journal holds would be lost.
    bool holdsLostJournal() const;
    bool isOpen() const { return m_db != nullptr; }
    // What became of the open file, with what changed in change when it is not in place. A file found
    // written by another program stays damaged.
    FileState fileState(std::string& change);
    const std::string& journalPath() const { return m_journalPath; }
    const std::string& indexPath() const { return m_indexPath; }
    // The file (the last one opened) was found damaged: how, for the log; "" when it was not.
    bool damaged() const { return !m_damage.empty(); }
    const std::string& damage() const { return m_damage; }
    // A note of what opening found (rows, tables, an older layout taken over), for the log.
    const std::string& openingNote() const { return m_openingNote; }
    // What the store did of its own accord since the last call (a rewrite, a name moved aside), one line each
    // for the log.
    std::vector<std::string> takeNotices();

    // Stores the submissions in one transaction, their tokens as seen at now (seconds since 1970, the current
    // time when not given); one outcome each, in order. A rank is the player's row's rank once the batch is
    // stored. When the journal has grown long enough, the commit is followed by a checkpoint, unless the file
    // was written by another program meanwhile.
    std::vector<SubmitOutcome> submit(const std::vector<Submission>& batch);
    std::vector<SubmitOutcome> submit(const std::vector<Submission>& batch, int64_t now);
    // Forgets the tokens seen before the time, and all but the newest keep (at least one) of the others;
    // false with the reason in error.
    bool forgetTokens(int64_t seenBefore, int64_t keep, int64_t& forgotten, std::string& error);
    // The table's rows, best first; false with the reason in error when it cannot be read.
    bool table(const std::string& game, const std::string& mode, std::vector<ScoreRow>& rows, std::string& error);

private:
    class Statement;

    // The frames of the journal a checkpoint waits for, as SQLite's own automatic checkpoint does.
    static constexpr int kCheckpointFrames = 1000;
    static int onJournalCommit(void* self, sqlite3* db, const char* name, int frames);

    // Opens the file with the flags, closed again on failure.
    bool openFile(const std::string& path, int flags, std::string& error);
    bool prepare(const std::string& path, int flags, std::string& error);
    bool execute(const char* sql);
    // Keeps a damaged file's result; the code as it was.
    int noteResult(int code);
    // Notes the file as the store's own write left it.
    void noteOwnWrite();
    // False with what changed when the file's size or modification time is not as last noted.
    bool writtenOnlyByUs(std::string& change) const;
    // SQLite's quick check of the whole file; false when it finds damage (kept) or cannot run.
    bool checkFile();
    // The file with the journal held, written into a new file that replaces the file; then closed.
    bool rewriteAndClose(std::string& error);
    // Gives the new file at the descriptor the open file's owner and group (where the service may) and mode.
    bool keepOwnerAndMode(int fd, const std::string& rewritten, std::string& error);
    bool setAsideWhatCameAfterRewrite(std::string& error);
    // A checkpoint cut short by a full disk leaves the file needing its journal: the room the file grows into
    // is taken first, so that a full disk fails before a page is written. False when there is none.
    bool roomForCheckpoint();
    void checkpointIfDue();
    bool createLayout();
    bool takeOverOldLayout();
    bool addTokenTimes();
    SubmitOutcome store(const Submission& submission, int64_t now);
    void resetStatements();
    std::string lastError() const;

    int32_t m_tableRows;
    sqlite3* m_db = nullptr;
    std::string m_path;
    // The open file, as the path named it after the store's last own write to it.
    FileMark m_mark;
    std::string m_journalPath;
    // The journal SQLite holds open, as its name named it after the open.
    FileMark m_journalMark;
    std::string m_indexPath;
    FileMark m_indexMark;
    std::string m_damage;
    // Held from the open of a file until another one is opened or the file is let go.
    DatabaseFileLock m_fileLock;
    // The file the last rewrite put at the path, until it is opened.
    bool m_rewritten = false;
    FileMark m_rewrittenMark;
    std::vector<std::string> m_notices;
    int m_journalFrames = 0;
    int64_t m_nextSequence = 1;
    std::string m_openingNote;
    std::unique_ptr<Statement> m_addToken;
    std::unique_ptr<Statement> m_findBest;
    std::unique_ptr<Statement> m_lastShown;
    std::unique_ptr<Statement> m_putBest;
    std::unique_ptr<Statement> m_trim;
    std::unique_ptr<Statement> m_rankOf;
    std::unique_ptr<Statement> m_select;
};

} // namespace scoreserver
