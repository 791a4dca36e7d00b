#pragma once
// The persistent key-value store: 32-bit integers and strings under string keys, kept in an
// SQLite file in the data directory.
//
// Reads come from an in-memory copy loaded at Open, so a Get never touches the disk. A Set is
// visible to the next Get at once and is remembered as pending; Commit writes every pending key
// in one transaction. The engine commits at the end of every frame, at scene change and at quit,
// so the writes of one frame (a purchase, say) reach the file together or not at all.
//
// The files stay small, so that progress is saved on a nearly full disk too: the write-ahead log
// is folded back into the database whenever it passes kLogBoundBytes, and a commit the disk has
// no room for is tried again at once after the log has been folded back and emptied.
//
// Not thread-safe: the engine owns one store and uses it from the frame loop only.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include <sys/types.h>

struct sqlite3;
struct sqlite3_stmt;

class Store
{
public:
    // The write-ahead log is folded back into the database once a commit leaves it longer.
    static constexpr int kLogBoundBytes = 64 * 1024;

    // An in-memory store with no file (tests, and headless runs without a data directory).
    Store();
    // Commits what is pending (lazy writes too) and closes the file.
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (or creates) the database file and loads it. A path that cannot be used as a
    // database (not a database, damaged, a directory) is moved aside to
    // "<path>.damaged-YYYYMMDD-HHMMSS" (with "-N" added when that name is taken), reported in one
    // log line, and a fresh database is started in its place, holding every value that could
    // still be read from the damaged one. Returns false when the file cannot be written: another
    // store holds it (see below), it is read-only, or not even a fresh database can be created.
    // The store then goes on in memory only, starting from whatever the file let it read.
    // Writes not yet committed anywhere are kept and land in the new file at the next Commit.
    //
    // One store at a time writes a file: Open takes an exclusive lock on "<path>.lock" and holds
    // it until the store closes. A second store (another copy of the game on the same data
    // directory) only reads the file, so two copies never overwrite each other's progress. When
    // no lock can be taken (something other than a file at the lock's path, a lock file nobody
    // may open), the store says why and does not write either; on a file system that cannot lock
    // at all (some network ones) it writes and says that a second copy would not be kept out.
    //
    // A stored integer outside the 32 bits the game uses (or a number that is not whole) is read
    // as the nearest value that fits, with a warning, and the repaired value is written back.
    bool Open(const std::string& path);
    // Every file a store opened at path keeps beside it: the database, its journals, its
    // shared-memory index and its lock.
    static std::vector<std::string> FilesOf(const std::string& path);

    // defaultValue when the key is absent or holds a string.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    // SetInt for a figure rewritten nearly every frame that nothing needs back after a crash (a
    // readout passed from one component to another): a change made this way reaches the file
    // with the next commit that writes anything else, or at CommitAll, instead of costing a
    // commit of its own every frame.
    void SetIntLazily(const std::string& key, int value);
    // "" when the key is absent or holds an integer.
    std::string GetString(const std::string& key) const;
    // The bytes are kept exactly as given, NULs and invalid UTF-8 included.
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;

    // Writes every change since the last successful commit in one transaction; a no-op when
    // nothing changed or only lazy writes did. If the write fails (another copy holds the file
    // too long, disk full, I/O error, the file refuses it) the changes stay pending for the next
    // Commit and the failure is logged once. A database or lock found removed or replaced since
    // Open (looked for before every write, and once a second otherwise) is reported in one line
    // and made again with the whole store written into it (or the line says it cannot be, and
    // the store goes on in memory only).
    void Commit();
    // Commit, lazy writes included: at quit.
    void CommitAll();
    // True while some change has not reached the file (always after a write to a store with no
    // file).
    bool HasPendingWrites() const;
    // What has not reached the file, for the report at quit: "" when everything has, else each
    // changed key with its value and what the file keeps instead.
    std::string UnsavedProgress() const;
    // Why changes meant for a file this store opened did not reach it (the disk full, the file
    // refusing them, the file gone for good); "" when nothing is unsaved for such a reason, as
    // for a store that never had a file to write (another copy holds it, it is read-only).
    std::string WhyWritesFailed() const;

    using Value = std::variant<int, std::string>;
    // Every key with its value, as the game reads them now (pending and lazy writes included).
    const std::map<std::string, Value>& Entries() const { return values; }

    // The whole store as one JSON object, keys sorted, integers as numbers and strings as
    // strings; bytes that are not UTF-8 come out as U+FFFD so the text is always valid JSON.
    std::string DumpJson() const;

    using LogFn = std::function<void(const std::string&)>;
    // Where problems with the file are reported; by default a line on stderr.
    void SetLogFunction(LogFn fn);
    // The path given to the last Open, "" for a store that was never opened.
    const std::string& Path() const;

private:
    enum class OpenResult
    {
        Ok,
        Damaged,      // the path holds something that is not a usable database: move it aside
        Unavailable   // could not open, but nothing says the file is bad (busy, no memory, no dir)
    };
    enum class LockResult
    {
        Taken,
        Unsupported,     // the file system locks nothing: the store writes, and says so
        HeldByAnother,   // another copy of the game writes the file
        Impossible       // no lock can be taken here, for the reason given
    };
    // Which file a path named when it was opened, to notice it removed or replaced later.
    struct FileId
    {
        dev_t device = 0;
        ino_t inode = 0;
        bool operator==(const FileId&) const = default;
    };

    void Set(const std::string& key, Value value, bool lazy);
    // Open without the log line: what happened is left in `said` ("" when nothing is worth saying).
    bool OpenAt(const std::string& path, std::string& said);
    OpenResult OpenFile(const std::string& path, std::string& reason);
    int LoadAll(std::map<std::string, Value>& loaded);
    // Reads what it can from a file that will not be written: every row of a readable file; of a
    // damaged one, the rows before the first bad page in key order and after the last, in reverse.
    std::map<std::string, Value> ReadWhatCanBeRead(const std::string& file);
    // The integer in a column, brought into the game's 32 bits; a value that had to be changed
    // is noted for the warning Open gives.
    int StoredInt(sqlite3_stmt* stmt, int column, const std::string& key);
    // Puts values read from the file under the pending writes, as pending themselves when
    // `toBeWritten` (they go to a fresh file at the next Commit).
    void Adopt(std::map<std::string, Value> read, bool toBeWritten);
    LockResult TakeLock(const std::string& file, std::string& reason);
    void ReleaseLock();
    bool MoveAside(const std::string& path, std::string& movedTo, std::string& reason) const;
    void CommitPending(bool lazyToo);
    // One transaction with every pending key; false (and why) when it did not reach the file.
    bool WritePending(std::string& reason, int& code);
    // "" while the database and its lock are the files Open found; else what became of them.
    std::string WhatBecameOfTheFiles() const;
    void SaveAgainAfterLoss(const std::string& what);
    static std::optional<FileId> IdOf(const std::string& file);
    // Writes the pending keys, folding the log back and trying once more when the disk is full.
    bool WriteWithRetry(std::string& reason);
    void MarkSaved();
    // Logs the values repairedOnRead and, when the store writes its file, saves them repaired.
    void ReportRepairs(bool writable);
    void Close();
    void Log(const std::string& line) const;
    std::string LastError() const;

    std::map<std::string, Value> values;
    // What the file holds, as far as this store knows: for the report of what was not saved.
    std::map<std::string, Value> saved;
    std::set<std::string> pending;
    bool urgentPending = false;   // some pending change was not made lazily
    // Stored values that had to be repaired on reading: key -> what the file held.
    std::map<std::string, std::string> repairedOnRead;
    std::string path;
    LogFn logFn;
    bool commitFailureLogged = false;
    bool fileLost = false;      // the file went away during the run and could not be made again
    std::string openFailure;    // why the last Open could not write the file
    std::string writeFailure;   // why the last write to the file failed
    int lockFd = -1;
    std::optional<FileId> dbFile;
    std::optional<FileId> lockFile;
    std::chrono::steady_clock::time_point filesLookedAt;

    sqlite3* db = nullptr;
    sqlite3_stmt* beginStmt = nullptr;
    sqlite3_stmt* commitStmt = nullptr;
    sqlite3_stmt* rollbackStmt = nullptr;
    sqlite3_stmt* upsertStmt = nullptr;
};

// The current world's store (World::store): the saved progress of the running game. The world
// must have one.
Store& TheStore();
