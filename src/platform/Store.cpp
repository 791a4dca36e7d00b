#include "platform/Store.h"

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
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
    Commit();
    Close();
}

bool Store::Open(const std::string& newPath)
{
    if (db)
    {
        Commit();
        Close();
    }
    path = newPath;

    std::string reason;
    OpenResult result = OpenFile(path, reason);
    if (result == OpenResult::Damaged)
    {
        std::string movedTo;
        std::string moveReason;
        if (!MoveAside(path, movedTo, moveReason))
        {
            Log("Store: the database '" + path + "' cannot be used (" + reason +
                ") and could not be moved aside (" + moveReason + "); progress is kept in memory only");
            return false;
        }
        Log("Store: the database '" + path + "' cannot be used (" + reason + "); moved it to '" + movedTo +
            "' and started a fresh one");
        result = OpenFile(path, reason);
    }
    if (result != OpenResult::Ok)
    {
        Log("Store: cannot open the database '" + path + "' (" + reason +
            "); progress is kept in memory only");
        return false;
    }
    return true;
}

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

    // WAL keeps a commit to one fsync of the log; FULL makes that fsync happen at every commit,
    // so a finished frame survives a power cut and not just a crash.
    for (const char* setup : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL"})
    {
        rc = sqlite3_exec(db, setup, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return fail(rc);
    }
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
            loaded[std::move(key)] = static_cast<int>(sqlite3_column_int64(select, 1));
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
    Set(key, value);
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
    Set(key, value);
}

bool Store::HasKey(const std::string& key) const
{
    return values.count(key) != 0;
}

void Store::Set(const std::string& key, Value value)
{
    // Game code writes some keys every frame with the value they already hold; those writes
    // need no disk work.
    const auto it = values.find(key);
    if (it != values.end() && it->second == value)
        return;
    values[key] = std::move(value);
    pending.insert(key);
}

void Store::Commit()
{
    if (pending.empty() || !db)
        return;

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
    }
    if (ok)
        ok = RunOnce(commitStmt);

    if (!ok)
    {
        const std::string reason = LastError();
        if (!sqlite3_get_autocommit(db))
            RunOnce(rollbackStmt);
        // The engine commits every frame; one line per run of failures, not one per frame.
        if (!commitFailureLogged)
            Log("Store: cannot write to the database '" + path + "' (" + reason + "); " +
                std::to_string(pending.size()) + " changed keys are kept and retried at the next commit");
        commitFailureLogged = true;
        return;
    }
    pending.clear();
    if (commitFailureLogged)
        Log("Store: the database '" + path + "' accepts writes again; the kept changes are saved");
    commitFailureLogged = false;
}

bool Store::HasPendingWrites() const
{
    return !pending.empty();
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
    if (logFn)
        logFn(line);
    else
        std::fprintf(stderr, "%s\n", line.c_str());
}

std::string Store::LastError() const
{
    return db ? sqlite3_errmsg(db) : "no database";
}
