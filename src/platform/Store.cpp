#include "platform/Store.h"

#include "platform/Engine.h"
#include "platform/Host.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// How often a frame that writes nothing looks whether the files are still there.
constexpr std::chrono::seconds kFilesLookInterval{1};

// Long enough for a second copy of the game to finish its own commit, short enough that a
// frame stuck behind a copy that holds the file is noticed.
constexpr int kBusyTimeoutMs = 2000;

// One row per key; the CHECK keeps the "exactly one kind" rule true even for rows written by
// hand. WITHOUT ROWID because the key is the only way rows are ever found.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS kv("
                                     "key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT, "
                                     "CHECK((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID";
constexpr const char* kUpsert = "INSERT INTO kv(key, ival, sval) VALUES(?1, ?2, ?3) "
                                "ON CONFLICT(key) DO UPDATE SET ival = excluded.ival, sval = excluded.sval";
constexpr const char* kSelectAll = "SELECT key, ival, sval FROM kv";
// Write-ahead-log frames are a page and a 24-byte header; the log itself starts with 32 bytes.
constexpr int kLogHeaderBytes = 32;
constexpr int kLogFrameHeaderBytes = 24;

// Files SQLite keeps beside the database. The logs may hold the newest commits and belong to
// the file they were written for, so they move aside with it (or go, when empty); the
// shared-memory index is only rebuilt from the log and is simply removed.
constexpr const char* kLogs[] = {"-wal", "-journal"};
constexpr const char* kIndex = "-shm";

std::string ColumnBytes(sqlite3_stmt* stmt, int column)
{
    const auto* text = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    const int size = sqlite3_column_bytes(stmt, column);
    return text ? std::string(text, static_cast<size_t>(size)) : std::string();
}

// Runs a statement that returns no rows we need, then makes it ready for the next run.
// On failure the connection's error message is left for LastError().
bool RunOnce(sqlite3_stmt* stmt)
{
    int rc = sqlite3_step(stmt);
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

bool PathExists(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// A value as the report of unsaved progress shows it: a number, or a string in JSON quotes.
std::string Shown(const std::variant<int, std::string>& value)
{
    if (const int* number = std::get_if<int>(&value))
        return std::to_string(*number);
    return nlohmann::json(std::get<std::string>(value))
        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}
}   // namespace

Store::Store() = default;

Store::~Store()
{
    CommitAll();
    Close();
    ReleaseLock();
}

bool Store::Open(const std::string& newPath)
{
    std::string said;
    const bool opened = OpenAt(newPath, said);
    if (!said.empty())
        Log(said);
    return opened;
}

bool Store::OpenAt(const std::string& newPath, std::string& said)
{
    if (db)
    {
        CommitPending(true);
        Close();
    }
    ReleaseLock();
    path = newPath;
    said.clear();
    dbFile.reset();
    lockFile.reset();
    fileLost = false;
    openFailure.clear();
    repairedOnRead.clear();

    std::string reason;
    const LockResult lock = TakeLock(path, reason);
    const std::string lockNote = lock == LockResult::Unsupported ? reason : std::string();
    if (lock != LockResult::Taken && lock != LockResult::Unsupported)
    {
        // Both copies writing would each overwrite the other's newer values with older ones
        // (money spent in one copy coming back from the other), so only the first one writes;
        // a copy that cannot tell whether it is the first writes nothing.
        openFailure = reason;
        const std::map<std::string, Value> read = ReadWhatCanBeRead(path);
        const std::string count = std::to_string(read.size());
        Adopt(read, false);
        ReportRepairs(false);
        said = (lock == LockResult::HeldByAnother
                    ? "another copy of the game is using the database '" + path + "' (" + reason + ")"
                    : "cannot write the database '" + path + "' (" + reason + ")") +
               "; this copy starts from the " + count +
               " values saved there and keeps its own progress in memory only";
        return false;
    }
    struct stat lockStatus = {};
    if (fstat(lockFd, &lockStatus) == 0)
        lockFile = FileId{lockStatus.st_dev, lockStatus.st_ino};

    OpenResult result = OpenFile(path, reason);
    if (result == OpenResult::Damaged)
    {
        // Read before the move, so the file's own log (which moves aside with it) is read too.
        const std::map<std::string, Value> rescued = ReadWhatCanBeRead(path);
        std::string movedTo;
        std::string moveReason;
        if (!MoveAside(path, movedTo, moveReason))
        {
            openFailure = reason + "; " + moveReason;
            Adopt(rescued, false);
            ReportRepairs(false);
            said = "the database '" + path + "' cannot be used (" + reason +
                   ") and could not be moved aside (" + moveReason + "); progress is kept in memory only";
            return false;
        }
        result = OpenFile(path, reason);
        if (result == OpenResult::Ok)
            dbFile = IdOf(path);
        std::string kept;
        if (!rescued.empty())
        {
            kept = " with the " + std::to_string(rescued.size()) + " values that could still be read";
            Adopt(rescued, result == OpenResult::Ok);
            // Into the fresh file at once: a crash before the first frame ends must not lose them.
            if (result == OpenResult::Ok)
                CommitPending(true);
        }
        said = "the database '" + path + "' cannot be used (" + reason + "); moved it to '" + movedTo +
               "' and started a fresh one" + kept;
    }
    if (result != OpenResult::Ok)
    {
        // Read-only, or held too long by something else: what the file holds is still the
        // player's progress, so it is read even though nothing new can be written there.
        openFailure = reason;
        const std::map<std::string, Value> read = ReadWhatCanBeRead(path);
        const std::string count = std::to_string(read.size());
        Adopt(read, false);
        ReportRepairs(false);
        said = "cannot open the database '" + path + "' for writing (" + reason + "); " +
               (read.empty() ? std::string() : "read the " + count + " values saved there; ") +
               "progress is kept in memory only";
        return false;
    }
    dbFile = IdOf(path);
    if (!lockNote.empty())
        said += (said.empty() ? "" : "; ") + lockNote;
    ReportRepairs(true);
    return true;
}

Store::LockResult Store::TakeLock(const std::string& file, std::string& reason)
{
    std::error_code ec;
    const fs::path parent = fs::path(file).parent_path();
    if (!parent.empty())
    {
        fs::create_directories(parent, ec);
        if (!fs::is_directory(parent, ec))
        {
            reason = "the data directory '" + parent.string() + "' cannot be made";
            return LockResult::Impossible;
        }
    }
    // Whatever stands at the lock's path must be a file the lock can be taken on: a directory
    // there, or a file nobody may open, would let every copy write at once. O_NONBLOCK keeps a
    // pipe put there from holding the start up.
    const std::string lockPath = file + ".lock";
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0644);
    struct stat status = {};
    if (fd < 0)
    {
        const int error = errno;
        reason = error == EISDIR
                     ? "'" + lockPath + "', which keeps a second copy of the game from writing the same " +
                           "file, is a directory; remove it to save progress again"
                     : "the lock file '" + lockPath + "' cannot be made: " + std::strerror(error);
        return LockResult::Impossible;
    }
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(fd);
        reason = "'" + lockPath + "', which keeps a second copy of the game from writing the same file, " +
                 "is not a regular file; remove it to save progress again";
        return LockResult::Impossible;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        const int error = errno;
        if (error == EWOULDBLOCK)
        {
            ::close(fd);
            reason = "'" + lockPath + "' is held";
            return LockResult::HeldByAnother;
        }
        if (error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS)
        {
            // Refusing to save on such a file system would lose every player's progress there
            // to guard against a second copy few of them start.
            lockFd = fd;
            reason = "the file system of '" + lockPath + "' cannot lock files (" + std::strerror(error) +
                     "); a second copy of the game started on this data directory would write to the "
                     "database too";
            return LockResult::Unsupported;
        }
        ::close(fd);
        reason = "the lock file '" + lockPath + "' cannot be locked: " + std::strerror(error);
        return LockResult::Impossible;
    }
    lockFd = fd;
    return LockResult::Taken;
}

void Store::ReleaseLock()
{
    if (lockFd >= 0)
        ::close(lockFd);   // closing the only descriptor drops the lock
    lockFd = -1;
}

std::map<std::string, Store::Value> Store::ReadWhatCanBeRead(const std::string& file)
{
    std::map<std::string, Value> rows;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return rows;
    // True when the table could be read at all (some rows may still have been cut off).
    const auto readFrom = [this, &rows](const std::string& name, int flags)
    {
        sqlite3* reader = nullptr;
        if (sqlite3_open_v2(name.c_str(), &reader, flags, nullptr) != SQLITE_OK)
        {
            sqlite3_close(reader);
            return false;
        }
        sqlite3_busy_timeout(reader, kBusyTimeoutMs);
        // A file shorter than its header says is refused outright unless the schema is
        // "writable", which here only makes the reader take the file as long as it is.
        sqlite3_exec(reader, "PRAGMA writable_schema=ON", nullptr, nullptr, nullptr);
        // A scan stops at the first page it cannot read; the same scan backwards reaches the
        // rows beyond it. A row that breaks the one-kind rule is not ours to guess at.
        bool readable = false;
        for (const char* sql : {"SELECT key, ival, sval FROM kv ORDER BY key",
                                "SELECT key, ival, sval FROM kv ORDER BY key DESC"})
        {
            sqlite3_stmt* select = nullptr;
            if (sqlite3_prepare_v2(reader, sql, -1, &select, nullptr) == SQLITE_OK)
            {
                readable = true;
                while (sqlite3_step(select) == SQLITE_ROW)
                {
                    const int intType = sqlite3_column_type(select, 1);
                    const int textType = sqlite3_column_type(select, 2);
                    if (sqlite3_column_type(select, 0) == SQLITE_NULL)
                        continue;
                    if (intType != SQLITE_NULL && textType == SQLITE_NULL)
                    {
                        std::string key = ColumnBytes(select, 0);
                        const int value = StoredInt(select, 1, key);
                        rows.emplace(std::move(key), value);
                    }
                    else if (intType == SQLITE_NULL && textType != SQLITE_NULL)
                        rows.emplace(ColumnBytes(select, 0), ColumnBytes(select, 2));
                }
            }
            sqlite3_finalize(select);
        }
        sqlite3_close(reader);
        return readable;
    };
    if (readFrom(file, SQLITE_OPEN_READONLY))
        return rows;
    // A file left in write-ahead-log mode needs a writable index beside it even to be read; in
    // a directory we may not write, the file alone is read as it is, when no log holds more.
    std::error_code sizeError;
    if (PathExists(file + "-wal") && fs::file_size(file + "-wal", sizeError) > 0)
        return rows;
    std::string uri = "file:";
    for (const unsigned char c : fs::absolute(file, ec).string())
    {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~')
            uri += char(c);
        else
        {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    readFrom(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    return rows;
}

void Store::Adopt(std::map<std::string, Value> read, bool toBeWritten)
{
    for (auto& [key, value] : read)
    {
        // A write made in this run is newer than anything a file holds.
        if (pending.count(key))
            continue;
        if (toBeWritten)
        {
            pending.insert(key);
            urgentPending = true;
        }
        else
            saved[key] = value;   // the file this store could not open keeps it
        values[key] = std::move(value);
    }
}

int Store::StoredInt(sqlite3_stmt* stmt, int column, const std::string& key)
{
    // The type is asked for before any conversion, which would change what it says.
    const int type = sqlite3_column_type(stmt, column);
    const std::string held = type == SQLITE_INTEGER ? std::string() : ColumnBytes(stmt, column);
    const sqlite3_int64 wide = sqlite3_column_int64(stmt, column);
    const int narrow = static_cast<int>(std::clamp<sqlite3_int64>(wide, INT_MIN, INT_MAX));
    if (type == SQLITE_FLOAT)
        repairedOnRead[key] = held;
    else if (type != SQLITE_INTEGER)
        repairedOnRead[key] = "the text " + Shown(held.substr(0, 40));   // quoted: any bytes may be there
    else if (wide != narrow)
        repairedOnRead[key] = std::to_string(wide);
    return narrow;
}

void Store::ReportRepairs(bool writable)
{
    for (const auto& [key, held] : repairedOnRead)
    {
        // A write of this run replaces the value anyway.
        if (pending.count(key))
            continue;
        Log("'" + key + "' in '" + path + "' holds " + held +
            ", not one of the 32-bit whole numbers the game uses; it is read as " + Shown(values.at(key)) +
            (writable ? " and saved so" : ""));
        if (writable)
        {
            pending.insert(key);
            urgentPending = true;
        }
    }
    repairedOnRead.clear();
}

// The file is opened in the order its checks must come: what is on disk, the integrity check, the
// table read inside one transaction, then the journal settings. Kept in one function because each
// step decides, with the shared fail(), whether a failure means a damaged file or a busy one.
Store::OpenResult Store::OpenFile(const std::string& file, std::string& reason)
{
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    const bool existed = fs::exists(status);
    if (existed && !fs::is_regular_file(status))
    {
        // A directory (or a pipe, which would block the open) where the file should be.
        reason = fs::is_directory(status) ? "it is a directory" : "it is not a regular file";
        return OpenResult::Damaged;
    }
    if (!existed)
    {
        const fs::path parent = fs::path(file).parent_path();
        if (!parent.empty())
            fs::create_directories(parent, ec);
    }

    // Only evidence that the contents are bad moves a file aside; a file that is merely busy,
    // read-only or out of reach is left alone.
    const auto fail = [&](int rc)
    {
        reason = LastError();
        if (db && !sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        Close();
        switch (rc & 0xff)
        {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_CANTOPEN:
        case SQLITE_FULL:
            return OpenResult::Unavailable;
        default:
            return existed ? OpenResult::Damaged : OpenResult::Unavailable;
        }
    };

    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Closing normally folds the write-ahead log into the file; a file found bad must be moved
    // aside as it was found, so that only happens once the file has proved good (below).
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // Check before anything writes to the file. The first row is "ok" or the first problem.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK)
    {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW)
            verdict = ColumnBytes(check, 0);
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(check);
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE)
        return fail(rc);
    if (verdict != "ok")
    {
        Close();
        reason = "integrity check: " + verdict;
        return OpenResult::Damaged;
    }

    // Whatever shows the file is not ours (a kv table of another shape, say) must show before
    // the file changes, so that a copy moved aside is the file as it was found: the table is
    // created, the statements compiled and the rows read in one transaction, rolled back on
    // failure.
    std::map<std::string, Value> loaded;
    rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsertStmt, nullptr);
    if (rc == SQLITE_OK)
        rc = LoadAll(loaded);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);

    // In write-ahead-log mode a commit is one append to the log. With NORMAL the append is not
    // flushed to the disk at every commit, only at each checkpoint (when the log is folded into
    // the file, every thousand pages or so): a committed frame is in the kernel's hands as soon
    // as Commit returns, so it survives the game crashing or being killed, and only a power cut
    // or a kernel crash can drop the last commits before a checkpoint - never half of one, the
    // log's checksums see to that. FULL would flush at every commit, and the race writes the
    // speed every frame: one flush per frame, several milliseconds each on a real disk.
    //
    // The log is folded back into the file as soon as a commit leaves it longer than
    // kLogBoundBytes (SQLite's own bound is a thousand pages, 4 MB, more than a nearly full disk
    // may have), and cut back to that length when a run left it longer.
    for (const char* setup : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL"})
    {
        rc = sqlite3_exec(db, setup, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc);
    }
    int pageSize = 4096;
    sqlite3_stmt* pageQuery = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &pageQuery, nullptr) == SQLITE_OK &&
        sqlite3_step(pageQuery) == SQLITE_ROW)
        pageSize = std::max(512, sqlite3_column_int(pageQuery, 0));
    sqlite3_finalize(pageQuery);
    sqlite3_wal_autocheckpoint(
        db, std::max(1, (kLogBoundBytes - kLogHeaderBytes) / (pageSize + kLogFrameHeaderBytes)));
    const std::string sizeLimit = "PRAGMA journal_size_limit=" + std::to_string(kLogBoundBytes);
    rc = sqlite3_exec(db, sizeLimit.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(rc);
    const std::pair<const char*, sqlite3_stmt**> statements[] = {
        {"BEGIN IMMEDIATE", &beginStmt},
        {"COMMIT", &commitStmt},
        {"ROLLBACK", &rollbackStmt},
    };
    for (const auto& [sql, stmt] : statements)
    {
        rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc);
    }

    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);

    // The file's contents replace the in-memory copy; writes still pending (made before this
    // Open, or not committed to a previous file) stay on top and land here at the next Commit.
    saved = loaded;
    for (const std::string& key : pending)
        loaded[key] = values.at(key);
    values = std::move(loaded);
    return OpenResult::Ok;
}

int Store::LoadAll(std::map<std::string, Value>& loaded)
{
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db, kSelectAll, -1, &select, nullptr);
    if (rc != SQLITE_OK)
        return rc;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW)
    {
        std::string key = ColumnBytes(select, 0);
        if (sqlite3_column_type(select, 1) != SQLITE_NULL)
        {
            const int value = StoredInt(select, 1, key);
            loaded[std::move(key)] = value;
        }
        else
            loaded[std::move(key)] = ColumnBytes(select, 2);
    }
    sqlite3_finalize(select);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

bool Store::MoveAside(const std::string& file, std::string& movedTo, std::string& reason) const
{
    const std::string base = file + ".damaged-" + TimeStamp();
    movedTo = base;
    for (int n = 1; PathExists(movedTo) || PathExists(movedTo + "-wal"); ++n)
        movedTo = base + "-" + std::to_string(n);

    std::error_code ec;
    fs::rename(file, movedTo, ec);
    if (ec)
    {
        reason = ec.message();
        return false;
    }
    // Nothing of the old file may stay beside the fresh one.
    const auto remove = [&](const std::string& sidecar)
    {
        fs::remove_all(sidecar, ec);
        if (ec)
            reason = "cannot remove '" + sidecar + "': " + ec.message();
        return !ec;
    };
    for (const char* suffix : kLogs)
    {
        const std::string log = file + suffix;
        if (!PathExists(log))
            continue;
        const bool empty = fs::is_regular_file(log, ec) && fs::file_size(log, ec) == 0;
        if (!empty)
            fs::rename(log, movedTo + suffix, ec);
        if ((empty || ec) && !remove(log))
            return false;
    }
    return !PathExists(file + kIndex) || remove(file + kIndex);
}

void Store::Close()
{
    for (sqlite3_stmt** stmt : {&beginStmt, &commitStmt, &rollbackStmt, &upsertStmt})
    {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    // The last connection to close folds the write-ahead log back into the file.
    sqlite3_close(db);
    db = nullptr;
}

int Store::GetInt(const std::string& key, int defaultValue) const
{
    const auto it = values.find(key);
    if (it == values.end())
        return defaultValue;
    const int* value = std::get_if<int>(&it->second);
    return value ? *value : defaultValue;
}

void Store::SetInt(const std::string& key, int value)
{
    Set(key, value, false);
}

void Store::SetIntLazily(const std::string& key, int value)
{
    Set(key, value, true);
}

std::string Store::GetString(const std::string& key) const
{
    const auto it = values.find(key);
    if (it == values.end())
        return std::string();
    const std::string* value = std::get_if<std::string>(&it->second);
    return value ? *value : std::string();
}

void Store::SetString(const std::string& key, const std::string& value)
{
    Set(key, value, false);
}

bool Store::HasKey(const std::string& key) const
{
    return values.count(key) != 0;
}

void Store::Set(const std::string& key, Value value, bool lazy)
{
    // Game code writes some keys every frame with the value they already hold; those writes
    // need no disk work.
    const auto it = values.find(key);
    if (it != values.end() && it->second == value)
        return;
    values[key] = std::move(value);
    pending.insert(key);
    if (!lazy)
        urgentPending = true;
}

void Store::Commit()
{
    CommitPending(false);
}

void Store::CommitAll()
{
    CommitPending(true);
}

void Store::CommitPending(bool lazyToo)
{
    if (!db)
        return;
    const bool writing = !pending.empty() && (urgentPending || lazyToo);
    // Looked at before every write, and once a second when nothing changes, since the progress
    // saved so far goes with the files too; not every frame, where a look costs microseconds
    // (far more on a network file system).
    const auto now = std::chrono::steady_clock::now();
    if (writing || lazyToo || now - filesLookedAt >= kFilesLookInterval)
    {
        filesLookedAt = now;
        if (const std::string what = WhatBecameOfTheFiles(); !what.empty())
        {
            SaveAgainAfterLoss(what);
            return;
        }
    }
    if (!writing)
        return;

    std::string reason;
    if (!WriteWithRetry(reason))
    {
        writeFailure = reason;
        // The engine commits every frame; one line per run of failures, not one per frame.
        if (!commitFailureLogged)
            Log("cannot write to the database '" + path + "' (" + reason + "); " +
                std::to_string(pending.size()) + " changed keys are kept and retried at the next commit");
        commitFailureLogged = true;
        return;
    }
    MarkSaved();
    if (commitFailureLogged)
        Log("the database '" + path + "' accepts writes again; the kept changes are saved");
    commitFailureLogged = false;
}

bool Store::WriteWithRetry(std::string& reason)
{
    int code = SQLITE_OK;
    if (WritePending(reason, code))
        return true;
    if ((code & 0xff) != SQLITE_FULL && (code & 0xff) != SQLITE_IOERR)
        return false;
    // Folding the log back into the file and emptying it gives the disk back the log's space;
    // the same commit may fit then.
    sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    reason.clear();
    return WritePending(reason, code);
}

bool Store::WritePending(std::string& reason, int& code)
{
    if (pending.empty())
        return true;
    bool ok = RunOnce(beginStmt);
    for (auto key = pending.begin(); ok && key != pending.end(); ++key)
    {
        const Value& value = values.at(*key);
        sqlite3_bind_text64(upsertStmt, 1, key->data(), key->size(), SQLITE_STATIC, SQLITE_UTF8);
        if (const int* number = std::get_if<int>(&value))
        {
            sqlite3_bind_int(upsertStmt, 2, *number);
            sqlite3_bind_null(upsertStmt, 3);
        }
        else
        {
            const std::string& text = std::get<std::string>(value);
            sqlite3_bind_null(upsertStmt, 2);
            sqlite3_bind_text64(upsertStmt, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
        }
        ok = RunOnce(upsertStmt);
        // A trigger added to the file can drop a row without an error (RAISE(IGNORE)): a row
        // not written is not saved all the same.
        if (ok && sqlite3_changes(db) != 1)
        {
            ok = false;
            reason = "the file did not take the write of '" + *key + "'";
        }
    }
    if (ok)
        ok = RunOnce(commitStmt);
    if (ok)
        return true;
    code = sqlite3_extended_errcode(db);
    if (reason.empty())
        reason = LastError();
    if (!sqlite3_get_autocommit(db))
        RunOnce(rollbackStmt);
    return false;
}

void Store::MarkSaved()
{
    for (const std::string& key : pending)
        saved[key] = values.at(key);
    pending.clear();
    urgentPending = false;
    // In the browser a committed transaction is only in memory until the page copies it out.
    PersistSavedFiles();
}

std::optional<Store::FileId> Store::IdOf(const std::string& file)
{
    struct stat status = {};
    if (::stat(file.c_str(), &status) != 0)
        return std::nullopt;
    return FileId{status.st_dev, status.st_ino};
}

std::string Store::WhatBecameOfTheFiles() const
{
    if (!dbFile)
        return "";
    const std::string lockPath = path + ".lock";
    const std::optional<FileId> now = IdOf(path);
    const std::optional<FileId> lockNow = IdOf(lockPath);
    if (now == dbFile && lockNow == lockFile)
        return "";
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty() && !PathExists(parent))
        return "the data directory '" + parent.string() + "' was removed while the game ran";
    if (now != dbFile)
        return "the database '" + path + "' was " + (now ? "replaced by another file" : "removed") +
               " while the game ran";
    return "the lock file '" + lockPath + "' was " + (lockNow ? "replaced by another file" : "removed") +
           " while the game ran";
}

void Store::SaveAgainAfterLoss(const std::string& what)
{
    // The open file is no longer the one at the path: what is written to it is never read
    // again, and a checkpoint at close would only spend time on it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Close();
    ReleaseLock();
    // The whole store goes to the new file, as nothing of it is saved any more.
    saved.clear();
    for (const auto& entry : values)
        pending.insert(entry.first);
    urgentPending = !pending.empty();

    std::string said;
    const bool reopened = OpenAt(path, said);
    const std::string also = said.empty() ? "" : " (" + said + ")";
    std::string reason;
    if (reopened && WriteWithRetry(reason))
    {
        const size_t count = pending.size();
        MarkSaved();
        commitFailureLogged = false;
        Log(what + "; made it again and saved the whole store into it (" + std::to_string(count) +
            " values)" + also);
        return;
    }
    if (reopened)
    {
        writeFailure = reason;
        commitFailureLogged = true;
        Log(what + "; made it again, but cannot write to it (" + reason + "); " +
            std::to_string(pending.size()) + " values are kept and retried at the next commit");
        return;
    }
    fileLost = true;
    writeFailure = openFailure;
    Log(what + "; cannot save there again (" + openFailure + "); progress is kept in memory only");
}

bool Store::HasPendingWrites() const
{
    return !pending.empty();
}

std::string Store::UnsavedProgress() const
{
    std::string text;
    for (const std::string& key : pending)
    {
        const Value& value = values.at(key);
        const auto kept = saved.find(key);
        // Changed and changed back: the file has it.
        if (kept != saved.end() && kept->second == value)
            continue;
        text +=
            (text.empty() ? "" : ", ") + key + " " + Shown(value) +
            (kept == saved.end() ? " (not in the file)" : " (the file keeps " + Shown(kept->second) + ")");
    }
    return text;
}

std::string Store::WhyWritesFailed() const
{
    return (db != nullptr || fileLost) && !UnsavedProgress().empty() ? writeFailure : std::string();
}

std::string Store::DumpJson() const
{
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : values)
    {
        if (const int* number = std::get_if<int>(&value))
            object[key] = *number;
        else
            object[key] = std::get<std::string>(value);
    }
    return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void Store::SetLogFunction(LogFn fn)
{
    logFn = std::move(fn);
}

const std::string& Store::Path() const
{
    return path;
}

void Store::Log(const std::string& line) const
{
    const std::string text = "Store: " + line;
    if (logFn)
        logFn(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

std::string Store::LastError() const
{
    return db ? sqlite3_errmsg(db) : "no database";
}

Store& TheStore()
{
    return *TheWorld().store;
}

std::vector<std::string> Store::FilesOf(const std::string& path)
{
    std::vector<std::string> files = {path};
    for (const char* log : kLogs)
        files.push_back(path + log);
    files.push_back(path + kIndex);
    files.push_back(path + ".lock");
    return files;
}
