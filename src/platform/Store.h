#pragma once
// The persistent key-value store: 32-bit integers and strings under string keys, kept in an
// SQLite file in the data directory.
//
// Reads come from an in-memory copy loaded at Open, so a Get never touches the disk. A Set is
// visible to the next Get at once and is remembered as pending; Commit writes every pending key
// in one transaction. The engine commits at the end of every frame, at scene change and at quit,
// so the writes of one frame (a purchase, say) reach the file together or not at all.
//
// Not thread-safe: the engine owns one store and uses it from the frame loop only.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

class Store
{
public:
    // An in-memory store with no file (tests, and headless runs without a data directory).
    Store();
    // Commits what is pending and closes the file.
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
    // directory) only reads the file, so two copies never overwrite each other's progress.
    bool Open(const std::string& path);
    // Every file a store opened at path keeps beside it: the database, its journals, its
    // shared-memory index and its lock.
    static std::vector<std::string> FilesOf(const std::string& path);

    // defaultValue when the key is absent or holds a string.
    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value);
    // "" when the key is absent or holds an integer.
    std::string GetString(const std::string& key) const;
    // The bytes are kept exactly as given, NULs and invalid UTF-8 included.
    void SetString(const std::string& key, const std::string& value);
    bool HasKey(const std::string& key) const;

    // Writes every change since the last successful commit in one transaction; a no-op when
    // nothing changed. If the write fails (another copy holds the file too long, disk full, I/O
    // error) the changes stay pending for the next Commit and the failure is logged once.
    void Commit();
    // True while some change has not reached the file (always after a write to a store with no
    // file).
    bool HasPendingWrites() const;

    // The whole store as one JSON object, keys sorted, integers as numbers and strings as
    // strings; bytes that are not UTF-8 come out as U+FFFD so the text is always valid JSON.
    std::string DumpJson() const;

    using LogFn = std::function<void(const std::string&)>;
    // Where problems with the file are reported; by default a line on stderr.
    void SetLogFunction(LogFn fn);
    // The path given to the last Open, "" for a store that was never opened.
    const std::string& Path() const;

private:
    using Value = std::variant<int, std::string>;
    enum class OpenResult
    {
        Ok,
        Damaged,      // the path holds something that is not a usable database: move it aside
        Unavailable   // could not open, but nothing says the file is bad (busy, no memory, no dir)
    };

    void Set(const std::string& key, Value value);
    OpenResult OpenFile(const std::string& path, std::string& reason);
    int LoadAll(std::map<std::string, Value>& loaded);
    // Reads what it can from a file that will not be written: every row of a readable file; of a
    // damaged one, the rows before the first bad page in key order and after the last, in reverse.
    static std::map<std::string, Value> ReadWhatCanBeRead(const std::string& file);
    // Puts values read from the file under the pending writes, as pending themselves when
    // `toBeWritten` (they go to a fresh file at the next Commit).
    void Adopt(std::map<std::string, Value> read, bool toBeWritten);
    bool TakeLock(const std::string& file, std::string& reason);
    void ReleaseLock();
    bool MoveAside(const std::string& path, std::string& movedTo, std::string& reason) const;
    void Close();
    void Log(const std::string& line) const;
    std::string LastError() const;

    std::map<std::string, Value> values;
    std::set<std::string> pending;
    std::string path;
    LogFn logFn;
    bool commitFailureLogged = false;
    int lockFd = -1;

    sqlite3* db = nullptr;
    sqlite3_stmt* beginStmt = nullptr;
    sqlite3_stmt* commitStmt = nullptr;
    sqlite3_stmt* rollbackStmt = nullptr;
    sqlite3_stmt* upsertStmt = nullptr;
};

// The current world's store (World::store): the saved progress of the running game. The world
// must have one.
Store& TheStore();
