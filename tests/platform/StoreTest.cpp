#include "platform/Store.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace
{
// A fresh directory under /tmp for one test, removed with everything in it afterwards.
class TempDir
{
public:
    TempDir()
    {
        char pattern[] = "/tmp/dragstrip-store-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made)
            throw std::runtime_error("mkdtemp failed");
        dir = made;
    }
    ~TempDir()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return dir + "/" + name; }
    std::string dir;
};

std::string ReadFile(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void WriteFile(const std::string& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string RandomBytes(size_t count, unsigned seed)
{
    std::mt19937 engine(seed);
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(engine() & 0xff);
    return bytes;
}

// Runs body in a child process, for what must not touch the test's own (giving up root, a limit
// on file sizes): "" when all went well there, else what went wrong.
std::string InChild(const std::function<std::string()>& body)
{
    int report[2];
    if (pipe(report) != 0)
        return "no pipe";
    const pid_t child = fork();
    if (child < 0)
        return "no child";
    if (child == 0)
    {
        close(report[0]);
        const std::string said = body();
        const bool told = write(report[1], said.data(), said.size()) == ssize_t(said.size());
        _exit(told ? 0 : 4);
    }
    close(report[1]);
    char buffer[512];
    std::string said;
    for (ssize_t got; (got = read(report[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, size_t(got));
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        said += " (the child ended with status " + std::to_string(status) + ")";
    return said;
}

// What the file holds, read past the store with a connection of its own: "i:<n>" for an
// integer row, "s:<bytes>" for a string row. Sees only committed transactions.
std::map<std::string, std::string> ReadCommitted(const std::string& file)
{
    std::map<std::string, std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << file;
        return rows;
    }
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT key, ival, sval FROM kv", -1, &stmt, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
    {
        const auto bytes = [&](int column)
        {
            const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
            return data ? std::string(data, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : ""s;
        };
        rows[bytes(0)] = sqlite3_column_type(stmt, 1) != SQLITE_NULL
                             ? "i:" + std::to_string(sqlite3_column_int64(stmt, 1))
                             : "s:" + bytes(2);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

// A second connection to the same file, standing in for another copy of the game or for
// whatever else may get in the store's way.
class Intruder
{
public:
    explicit Intruder(const std::string& file) { EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK); }
    ~Intruder() { sqlite3_close(db); }
    void Exec(const std::string& sql)
    {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }
    // Changes whenever another connection has committed since the last call.
    long DataVersion()
    {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &stmt, nullptr);
        sqlite3_step(stmt);
        const long version = static_cast<long>(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        return version;
    }
    sqlite3* db = nullptr;
};

class StoreFileTest : public ::testing::Test
{
protected:
    void Capture(Store& store)
    {
        store.SetLogFunction([this](const std::string& line) { logLines.push_back(line); });
    }
    // Names in the test directory that start with the database's file name plus ".damaged-".
    std::vector<std::string> AsideNames() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(tmp.dir))
        {
            const std::string name = entry.path().filename().string();
            if (name.rfind("progress.db.damaged-", 0) == 0)
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir tmp;
    const std::string dbPath = tmp.File("progress.db");
    std::vector<std::string> logLines;
};
}   // namespace

TEST(StoreValues, GetsFollowTheKindOfValueHeld)
{
    Store store;
    store.SetInt("money", 250);
    store.SetString("nick", "Player123");
    store.SetString("blank", "");

    struct Case
    {
        const char* key;
        int intDefault;
        int expectedInt;
        const char* expectedString;
        bool present;
    };
    for (Case c : {Case{"money", 5, 250, "", true},
                   Case{"nick", 5, 5, "Player123", true},   // a string reads as the int default
                   Case{"blank", -1, -1, "", true},         // an empty string is still a key
                   Case{"absent", 0, 0, "", false}, Case{"absent", 42, 42, "", false}})
    {
        EXPECT_EQ(store.GetInt(c.key, c.intDefault), c.expectedInt) << c.key;
        EXPECT_EQ(store.GetString(c.key), c.expectedString) << c.key;
        EXPECT_EQ(store.HasKey(c.key), c.present) << c.key;
    }
    EXPECT_EQ(store.GetInt("money"), 250);
    EXPECT_EQ(store.GetInt("absent"), 0);
}

TEST(StoreValues, WriteIsVisibleAtOnceAndTheOtherKindReplaces)
{
    Store store;
    store.SetInt("k", 1);
    EXPECT_EQ(store.GetInt("k"), 1);
    store.SetInt("k", -7);
    EXPECT_EQ(store.GetInt("k"), -7);

    store.SetString("k", "text");
    EXPECT_EQ(store.GetString("k"), "text");
    EXPECT_EQ(store.GetInt("k", 99), 99);

    store.SetInt("k", 3);
    EXPECT_EQ(store.GetString("k"), "");
    EXPECT_EQ(store.GetInt("k"), 3);
    EXPECT_EQ(store.DumpJson(), R"({"k":3})");
}

TEST(StoreValues, StoreWithoutFileKeepsItsWritesPending)
{
    Store store;
    EXPECT_FALSE(store.HasPendingWrites());
    store.SetInt("a", 1);
    store.Commit();
    EXPECT_TRUE(store.HasPendingWrites()) << "nothing reached a file";
    EXPECT_EQ(store.GetInt("a"), 1);
    EXPECT_EQ(store.Path(), "");
}

TEST(StoreJson, DumpIsSortedValidJsonForAnyBytes)
{
    Store empty;
    EXPECT_EQ(empty.DumpJson(), "{}");

    Store store;
    store.SetInt("b", -3);
    store.SetString("a", "quote \" backslash \\ newline \n");
    store.SetString("c", "bad \xff\xfe utf8");
    store.SetString("d\xc3", "key not utf8");
    store.SetInt("CurrentMoney", INT_MAX);

    const std::string dump = store.DumpJson();
    nlohmann::json parsed;
    ASSERT_NO_THROW(parsed = nlohmann::json::parse(dump)) << dump;
    ASSERT_TRUE(parsed.is_object());
    EXPECT_EQ(parsed.size(), 5u);
    EXPECT_EQ(parsed["b"], -3);
    EXPECT_EQ(parsed["a"], "quote \" backslash \\ newline \n");
    EXPECT_EQ(parsed["c"], "bad \xEF\xBF\xBD\xEF\xBF\xBD utf8");
    EXPECT_EQ(parsed["CurrentMoney"], INT_MAX);
    EXPECT_TRUE(parsed["b"].is_number_integer());

    std::vector<size_t> at;
    for (const char* key : {"\"CurrentMoney\"", "\"a\"", "\"b\"", "\"c\"", "\"d"})
        at.push_back(dump.find(key));
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << dump;
}

TEST_F(StoreFileTest, CommittedValuesSurviveReopenByteForByte)
{
    struct Case
    {
        std::string key;
        bool isInt;
        int number;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"CurrentMoney", true, 1500, ""},
        {"low", true, INT_MIN, ""},
        {"high", true, INT_MAX, ""},
        {"zero", true, 0, ""},
        {"Nickname", false, 0, "Player4821"},
        {"empty", false, 0, ""},
        {"nul", false, 0, "before\0after"s},
        {"latin1", false, 0, "caf\xe9 \xff"},
        {"utf8", false, 0, "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93"},
        {"key\0with nul"s, true, 11, ""},
        {"", false, 0, "empty key"},
    };
    {
        Store store;
        ASSERT_TRUE(store.Open(dbPath));
        EXPECT_EQ(store.Path(), dbPath);
        store.SetString("turned", "was a string");
        store.Commit();
        store.SetInt("turned", 8);   // the other kind replaces it in the file too
        for (const Case& c : cases)
            c.isInt ? store.SetInt(c.key, c.number) : store.SetString(c.key, c.text);
        store.Commit();
        EXPECT_FALSE(store.HasPendingWrites());
    }
    Store reopened;
    Capture(reopened);
    ASSERT_TRUE(reopened.Open(dbPath));
    EXPECT_TRUE(logLines.empty());
    EXPECT_FALSE(reopened.HasPendingWrites());
    for (const Case& c : cases)
    {
        ASSERT_TRUE(reopened.HasKey(c.key)) << c.key;
        if (c.isInt)
            EXPECT_EQ(reopened.GetInt(c.key, -1), c.number) << c.key;
        else
            EXPECT_EQ(reopened.GetString(c.key), c.text) << c.key;
    }
    EXPECT_EQ(reopened.GetInt("turned"), 8);
    EXPECT_EQ(reopened.GetString("turned"), "");
    EXPECT_FALSE(reopened.HasKey("key"));
}

TEST_F(StoreFileTest, SqlTextInKeysAndValuesIsStoredAsData)
{
    const std::vector<std::string> texts = {
        "'); DROP TABLE kv;--",   "a' OR '1'='1",
        "\"; DELETE FROM kv; --", "x'); INSERT INTO kv(key, ival) VALUES('evil', 1);--",
        "?1 :name @p $v",
    };
    {
        Store store;
        ASSERT_TRUE(store.Open(dbPath));
        for (size_t i = 0; i < texts.size(); ++i)
        {
            store.SetString(texts[i], texts[(i + 1) % texts.size()]);
            store.SetInt("n" + texts[i], static_cast<int>(i));
        }
        store.Commit();
    }
    const auto rows = ReadCommitted(dbPath);
    EXPECT_EQ(rows.size(), 2 * texts.size());
    EXPECT_EQ(rows.count("evil"), 0u);

    Store reopened;
    ASSERT_TRUE(reopened.Open(dbPath));
    for (size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ(reopened.GetString(texts[i]), texts[(i + 1) % texts.size()]);
        EXPECT_EQ(reopened.GetInt("n" + texts[i], -1), static_cast<int>(i));
    }
}

TEST_F(StoreFileTest, OnlyCommitWritesToTheFile)
{
    Store store;
    ASSERT_TRUE(store.Open(dbPath));
    store.SetInt("a", 1);
    store.Commit();
    store.SetInt("a", 2);
    store.SetString("b", "new");
    EXPECT_TRUE(store.HasPendingWrites());
    EXPECT_EQ(ReadCommitted(dbPath), (std::map<std::string, std::string>{{"a", "i:1"}}));

    store.Commit();
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(ReadCommitted(dbPath), (std::map<std::string, std::string>{{"a", "i:2"}, {"b", "s:new"}}));
}

TEST_F(StoreFileTest, CommitWithNothingChangedDoesNotTouchTheFile)
{
    Store store;
    ASSERT_TRUE(store.Open(dbPath));
    store.SetInt("speed", 149);
    store.SetString("name", "x");
    store.Commit();

    Intruder other(dbPath);
    const long before = other.DataVersion();
    store.Commit();
    store.SetInt("speed", 149);   // rewriting the value already held is no change
    store.SetString("name", "x");
    EXPECT_FALSE(store.HasPendingWrites());
    store.Commit();
    EXPECT_EQ(other.DataVersion(), before);

    store.SetInt("speed", 150);
    store.Commit();
    EXPECT_NE(other.DataVersion(), before) << "the probe must see a real commit";
}

TEST_F(StoreFileTest, DestructorCommitsWhatIsPending)
{
    {
        Store store;
        ASSERT_TRUE(store.Open(dbPath));
        store.SetInt("quit", 1);
    }
    EXPECT_EQ(ReadCommitted(dbPath), (std::map<std::string, std::string>{{"quit", "i:1"}}));
}

TEST_F(StoreFileTest, WritesMadeBeforeOpenLandOnTopOfTheFile)
{
    {
        Store store;
        ASSERT_TRUE(store.Open(dbPath));
        store.SetInt("early", 1);
        store.SetInt("kept", 2);
    }
    Store store;
    store.SetInt("early", 4);
    ASSERT_TRUE(store.Open(dbPath));
    EXPECT_EQ(store.GetInt("early"), 4);
    EXPECT_EQ(store.GetInt("kept"), 2);
    EXPECT_TRUE(store.HasPendingWrites());
    store.Commit();
    EXPECT_EQ(ReadCommitted(dbPath), (std::map<std::string, std::string>{{"early", "i:4"}, {"kept", "i:2"}}));
}

TEST_F(StoreFileTest, UnusablePathLeavesAWorkingStoreInMemory)
{
    WriteFile(tmp.File("blocker"), "a file where a directory should be");
    const std::string impossible = tmp.File("blocker") + "/progress.db";
    Store store;
    Capture(store);
    EXPECT_FALSE(store.Open(impossible));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find(impossible), std::string::npos) << logLines[0];
    EXPECT_EQ(ReadFile(tmp.File("blocker")), "a file where a directory should be");

    store.SetInt("a", 5);
    store.Commit();
    EXPECT_EQ(store.GetInt("a"), 5);
    EXPECT_TRUE(store.HasPendingWrites());
}

TEST_F(StoreFileTest, CreatesTheDataDirectory)
{
    const std::string nested = tmp.File("data/dragstrip/progress.db");
    {
        Store store;
        ASSERT_TRUE(store.Open(nested));
        store.SetInt("a", 1);
    }
    EXPECT_EQ(ReadCommitted(nested), (std::map<std::string, std::string>{{"a", "i:1"}}));
}

// The game is killed between frames: every frame that finished (committed) is in the file,
// nothing of the frame that was under way.
TEST_F(StoreFileTest, KillNineKeepsExactlyTheFinishedFrames)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        close(ready[0]);
        Store store;
        store.SetLogFunction([](const std::string&) {});
        if (!store.Open(dbPath))
            _exit(2);
        for (int frame = 0; frame < 10; ++frame)
        {
            store.SetInt("frame", frame);
            store.SetInt("key" + std::to_string(frame), frame * 10);
            store.SetString("label", "frame " + std::to_string(frame));
            store.Commit();
        }
        store.SetInt("lastKind", 1);
        store.Commit();
        // The unfinished frame: changes an old key, its kind, and adds a new one.
        store.SetInt("frame", 999);
        store.SetString("lastKind", "changed");
        store.SetString("label", "lost");
        store.SetInt("uncommitted", 1);
        const char signal = 'r';
        if (write(ready[1], &signal, 1) != 1)
            _exit(3);
        for (;;)
            pause();
    }
    close(ready[1]);
    char signal = 0;
    const ssize_t got = read(ready[0], &signal, 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, 1) << "the child did not reach the unfinished frame, status " << status;
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_TRUE(fs::exists(dbPath + "-wal")) << "the kill should leave a write-ahead log to recover";

    Store store;
    Capture(store);
    ASSERT_TRUE(store.Open(dbPath));
    EXPECT_TRUE(logLines.empty());
    EXPECT_EQ(store.GetInt("frame", -1), 9);
    for (int frame = 0; frame < 10; ++frame)
        EXPECT_EQ(store.GetInt("key" + std::to_string(frame), -1), frame * 10) << frame;
    EXPECT_EQ(store.GetString("label"), "frame 9");
    EXPECT_EQ(store.GetInt("lastKind", -1), 1);
    EXPECT_FALSE(store.HasKey("uncommitted"));
}

// A frame's writes land together or not at all, and a refused commit loses nothing.
TEST_F(StoreFileTest, RefusedCommitLeavesTheFileAsItWasAndIsRetried)
{
    Store store;
    Capture(store);
    ASSERT_TRUE(store.Open(dbPath));
    store.SetInt("before", 1);
    store.Commit();

    Intruder other(dbPath);
    other.Exec("CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.key = 'poison' "
               "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Keys are written in order, so "a" and "before" are already in the transaction when
    // "poison" is refused.
    store.SetInt("a", 1);
    store.SetInt("before", 5);
    store.SetInt("poison", 2);
    store.SetString("z", "last");
    store.Commit();
    EXPECT_TRUE(store.HasPendingWrites());
    EXPECT_EQ(ReadCommitted(dbPath), (std::map<std::string, std::string>{{"before", "i:1"}}));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find(dbPath), std::string::npos) << logLines[0];
    EXPECT_EQ(store.GetInt("before"), 5) << "reads still see the unsaved value";

    store.Commit();   // the next frame fails the same way: no second line
    EXPECT_EQ(logLines.size(), 1u);

    other.Exec("DROP TRIGGER refuse");
    store.Commit();
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(ReadCommitted(dbPath),
              (std::map<std::string, std::string>{
                  {"a", "i:1"}, {"before", "i:5"}, {"poison", "i:2"}, {"z", "s:last"}}));
}

// A second copy of the game holding the file: the store waits for it, and when the wait runs
// out the writes stay pending for the next frame.
TEST_F(StoreFileTest, SecondCopyHoldingTheFileDelaysButDoesNotLoseWrites)
{
    Store store;
    Capture(store);
    ASSERT_TRUE(store.Open(dbPath));
    Intruder other(dbPath);

    other.Exec("BEGIN IMMEDIATE");
    store.SetInt("x", 1);
    store.Commit();   // waits out the busy time-out, then gives up for this frame
    EXPECT_TRUE(store.HasPendingWrites());
    EXPECT_EQ(logLines.size(), 1u);

    store.SetInt("y", 2);
    std::thread release(
        [&other]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            other.Exec("COMMIT");
        });
    store.Commit();   // waits until the other copy is done, then succeeds
    release.join();
    EXPECT_FALSE(store.HasPendingWrites());
    EXPECT_EQ(ReadCommitted(dbPath), (std::map<std::string, std::string>{{"x", "i:1"}, {"y", "i:2"}}));
}

TEST_F(StoreFileTest, EmptyFileIsAFreshDatabase)
{
    WriteFile(dbPath, "");
    Store store;
    Capture(store);
    ASSERT_TRUE(store.Open(dbPath));
    EXPECT_TRUE(logLines.empty());
    EXPECT_TRUE(AsideNames().empty());
    store.SetInt("a", 1);
    store.Commit();
    EXPECT_EQ(ReadCommitted(dbPath), (std::map<std::string, std::string>{{"a", "i:1"}}));
}

// Whatever is found at the path that is not a usable database is moved aside whole, reported
// in one line naming both places, and a fresh, working database takes its place.
TEST_F(StoreFileTest, DamagedDatabaseIsMovedAsideAndAFreshOneStarted)
{
    const auto makeValidDb = [this]
    {
        Store store;
        for (int i = 0; i < 400; ++i)
            store.SetString("key" + std::to_string(i), std::string(300, static_cast<char>('a' + i % 26)));
        EXPECT_TRUE(store.Open(dbPath));
    };
    const auto truncateTo = [this, makeValidDb](uintmax_t percent)
    {
        makeValidDb();
        fs::resize_file(dbPath, fs::file_size(dbPath) * percent / 100);
    };
    struct Case
    {
        const char* name;
        std::function<void()> damage;
        bool isDirectory;
        bool someRowsReadable = false;   // a part of the table is intact and must be kept
    };
    const std::vector<Case> cases = {
        {"random bytes", [this] { WriteFile(dbPath, RandomBytes(8192, 7)); }, false},
        {"a short text file", [this] { WriteFile(dbPath, "not a database\n"); }, false},
        {"truncated to half", [&] { truncateTo(50); }, false, true},
        {"truncated to a tenth", [&] { truncateTo(10); }, false},
        {"valid header, garbage after",
         [&]
         {
             makeValidDb();
             std::string bytes = ReadFile(dbPath);
             const std::string garbage = RandomBytes(bytes.size() - 4096, 11);
             bytes.replace(4096, garbage.size(), garbage);
             WriteFile(dbPath, bytes);
         },
         false},
        {"a foreign database",
         [this]
         {
             Intruder other(dbPath);
             other.Exec("CREATE TABLE kv(name TEXT, other BLOB)");
         },
         false},
        {"a directory",
         [this]
         {
             fs::create_directory(dbPath);
             WriteFile(dbPath + "/inside", "kept");
         },
         true},
    };
    const std::regex asidePattern(R"(progress\.db\.damaged-\d{8}-\d{6}(-\d+)?)");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(tmp.dir))
            fs::remove_all(entry.path());
        logLines.clear();
        c.damage();
        const std::string original = c.isDirectory ? "" : ReadFile(dbPath);
        nlohmann::json expected;

        {
            Store store;
            Capture(store);
            ASSERT_TRUE(store.Open(dbPath));
            ASSERT_EQ(logLines.size(), 1u);
            const std::vector<std::string> aside = AsideNames();
            ASSERT_EQ(aside.size(), 1u);
            EXPECT_TRUE(std::regex_match(aside[0], asidePattern)) << aside[0];
            EXPECT_NE(logLines[0].find("'" + dbPath + "'"), std::string::npos) << logLines[0];
            EXPECT_NE(logLines[0].find(tmp.File(aside[0])), std::string::npos) << logLines[0];
            if (c.isDirectory)
                EXPECT_EQ(ReadFile(tmp.File(aside[0]) + "/inside"), "kept");
            else
                EXPECT_TRUE(ReadFile(tmp.File(aside[0])) == original) << "moved, not rewritten";

            // What could still be read is kept, each value exactly as it was written.
            const nlohmann::json kept = nlohmann::json::parse(store.DumpJson());
            for (const auto& [key, value] : kept.items())
            {
                ASSERT_EQ(key.rfind("key", 0), 0u) << key;
                const int i = std::stoi(key.substr(3));
                EXPECT_EQ(value, std::string(300, static_cast<char>('a' + i % 26))) << key;
            }
            if (c.someRowsReadable)
            {
                EXPECT_GT(kept.size(), 0u);
                EXPECT_NE(logLines[0].find(std::to_string(kept.size()) + " values that could still be read"),
                          std::string::npos)
                    << logLines[0];
            }
            // ... and is in the fresh file already, before any commit of the game's own.
            EXPECT_EQ(ReadCommitted(dbPath).size(), kept.size());
            store.SetInt("fresh", 1);
            store.Commit();
            expected = kept;
            expected["fresh"] = 1;
        }
        Store reopened;
        Capture(reopened);
        ASSERT_TRUE(reopened.Open(dbPath));
        EXPECT_EQ(logLines.size(), 1u) << "the fresh database opens cleanly";
        EXPECT_EQ(reopened.DumpJson(), expected.dump());
    }
}

TEST_F(StoreFileTest, TakenAsideNameGetsANumber)
{
    // Occupy the plain name for every second this test could run in.
    const std::time_t now = std::time(nullptr);
    std::vector<std::string> occupied;
    for (std::time_t t = now - 2; t <= now + 10; ++t)
    {
        std::tm local{};
        localtime_r(&t, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
        occupied.push_back("progress.db.damaged-"s + stamp);
        WriteFile(tmp.File(occupied.back()), "earlier");
    }
    WriteFile(dbPath, RandomBytes(4096, 3));

    Store store;
    Capture(store);
    ASSERT_TRUE(store.Open(dbPath));
    std::vector<std::string> added;
    for (const std::string& name : AsideNames())
        if (std::find(occupied.begin(), occupied.end(), name) == occupied.end())
            added.push_back(name);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_TRUE(std::regex_match(added[0], std::regex(R"(progress\.db\.damaged-\d{8}-\d{6}-1)"))) << added[0];
    for (const std::string& name : occupied)
        EXPECT_EQ(ReadFile(tmp.File(name)), "earlier") << name;
}

// The write-ahead log holds the newest commits of the damaged file, so it goes with it.
TEST_F(StoreFileTest, WriteAheadLogMovesAsideWithItsDatabase)
{
    std::string log;
    {
        Intruder writer(dbPath);
        writer.Exec("PRAGMA journal_mode=WAL");
        writer.Exec("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT)");
        writer.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        writer.Exec("PRAGMA wal_autocheckpoint=0");
        // Touches the table's pages only, so the header page stays in the main file.
        writer.Exec("INSERT INTO kv VALUES('CurrentMoney', 900, NULL)");
        log = ReadFile(dbPath + "-wal");
    }
    ASSERT_FALSE(log.empty());
    std::string bytes = ReadFile(dbPath);
    bytes.replace(0, 16, "garbage garbage!");   // the header's magic text
    WriteFile(dbPath, bytes);
    WriteFile(dbPath + "-wal", log);

    Store store;
    Capture(store);
    ASSERT_TRUE(store.Open(dbPath));
    const std::vector<std::string> aside = AsideNames();
    ASSERT_EQ(aside.size(), 2u);   // the file and its log
    EXPECT_EQ(aside[1], aside[0] + "-wal");
    EXPECT_TRUE(ReadFile(tmp.File(aside[0])) == bytes);
    EXPECT_TRUE(ReadFile(tmp.File(aside[1])) == log);
    EXPECT_EQ(store.DumpJson(), "{}");
}

// A read-only file is the player's progress all the same: it is read, left exactly as it is,
// and the game goes on in memory. Root may write any file, so a root test run opens the store
// in a child process that has given up root first.
TEST_F(StoreFileTest, ReadOnlyFileIsReadAndLeftAsItIs)
{
    {
        Store store;
        ASSERT_TRUE(store.Open(dbPath));
        store.SetInt("CurrentMoney", 1234);
        store.SetString("Nickname", "Saved Player");
    }
    const std::string before = ReadFile(dbPath);
    fs::permissions(dbPath, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(tmp.dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);

    const std::string said = InChild(
        [this]() -> std::string
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
                return "cannot give up root";
            std::vector<std::string> lines;
            Store store;
            store.SetLogFunction([&lines](const std::string& line) { lines.push_back(line); });
            if (store.Open(dbPath))
                return "Open said the read-only file can be written";
            if (store.GetInt("CurrentMoney") != 1234 || store.GetString("Nickname") != "Saved Player")
                return "the saved values were not read: " + store.DumpJson();
            if (lines.size() != 1 || lines[0].find("'" + dbPath + "'") == std::string::npos ||
                lines[0].find("memory only") == std::string::npos)
                return "the log does not say what happened: " + (lines.empty() ? "" : lines[0]);
            store.SetInt("CurrentMoney", 99);
            store.Commit();
            if (store.GetInt("CurrentMoney") != 99 || !store.HasPendingWrites())
                return "the run does not go on in memory";
            return "";
        });
    EXPECT_EQ(said, "");
    EXPECT_TRUE(ReadFile(dbPath) == before) << "the read-only file was changed";
    EXPECT_TRUE(AsideNames().empty());
}

// Another copy of the game on the same data directory: the second store reads the first one's
// progress but writes nothing, so neither overwrites the other's newer values with older ones.
TEST_F(StoreFileTest, SecondStoreOnTheSameFileReadsButNeverWrites)
{
    auto first = std::make_unique<Store>();
    ASSERT_TRUE(first->Open(dbPath));
    first->SetInt("CurrentMoney", 500);
    first->Commit();

    {
        Store second;
        Capture(second);
        EXPECT_FALSE(second.Open(dbPath));
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("another copy"), std::string::npos) << logLines[0];
        EXPECT_NE(logLines[0].find("'" + dbPath + "'"), std::string::npos) << logLines[0];
        EXPECT_EQ(second.GetInt("CurrentMoney"), 500);
        second.SetInt("CurrentMoney", 7);   // a stale copy's write
        second.Commit();
        EXPECT_EQ(ReadCommitted(dbPath), (std::map<std::string, std::string>{{"CurrentMoney", "i:500"}}));
    }
    first->SetInt("CurrentMoney", 300);   // the first copy goes on writing
    first->Commit();
    EXPECT_EQ(ReadCommitted(dbPath), (std::map<std::string, std::string>{{"CurrentMoney", "i:300"}}));

    // Once the first copy is gone the file is free again.
    first.reset();
    Store later;
    ASSERT_TRUE(later.Open(dbPath)) << "still locked by the first store";
    EXPECT_EQ(later.GetInt("CurrentMoney"), 300);
    later.SetInt("x", 1);
    later.Commit();
    EXPECT_FALSE(later.HasPendingWrites());
}

// The race rewrites its speed readout every frame. On a disk with little room the write-ahead
// log must not grow with every commit until SQLite's own bound (a thousand pages, 4 MB): it is
// folded back whenever a commit leaves it longer than the store's bound, and a log that an
// earlier run left longer is cut back to it.
TEST_F(StoreFileTest, WriteAheadLogStaysWithinItsBound)
{
    {
        // An earlier run that left a long log behind (a crash, before folding it back).
        Intruder earlier(dbPath);
        earlier.Exec("PRAGMA journal_mode=WAL");
        earlier.Exec("PRAGMA wal_autocheckpoint=0");
        earlier.Exec("CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT, "
                     "CHECK((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID");
        for (int i = 0; i < 100; ++i)
            earlier.Exec("INSERT OR REPLACE INTO kv VALUES('CurrentSpeed', " + std::to_string(i) + ", NULL)");
        sqlite3_db_config(earlier.db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    ASSERT_GT(fs::file_size(dbPath + "-wal"), uintmax_t(Store::kLogBoundBytes));

    Store store;
    Capture(store);
    ASSERT_TRUE(store.Open(dbPath));
    EXPECT_EQ(store.GetInt("CurrentSpeed"), 99);
    uintmax_t longest = 0;
    for (int frame = 0; frame < 400; ++frame)
    {
        store.SetInt("CurrentSpeed", frame);
        if (frame % 37 == 0)
            store.SetString("Nickname", "Player" + std::to_string(frame));   // a second page now and then
        store.Commit();
        if (frame >= 2)
            longest = std::max(longest, fs::file_size(dbPath + "-wal"));
    }
    EXPECT_LE(longest, uintmax_t(Store::kLogBoundBytes));
    EXPECT_TRUE(logLines.empty()) << logLines.front();
    EXPECT_EQ(ReadCommitted(dbPath)["CurrentSpeed"], "i:399");
}

// A figure set lazily costs no commit of its own: it reaches the file with the next commit that
// writes anything else, with CommitAll, or when the store closes.
TEST_F(StoreFileTest, LazyWritesWaitForTheNextRealCommit)
{
    auto store = std::make_unique<Store>();
    ASSERT_TRUE(store->Open(dbPath));
    store->SetInt("CurrentMoney", 10);
    store->Commit();
    Intruder other(dbPath);
    const long before = other.DataVersion();

    for (int speed = 1; speed <= 30; ++speed)
    {
        store->SetIntLazily("CurrentSpeed", speed);
        store->Commit();
    }
    EXPECT_EQ(store->GetInt("CurrentSpeed"), 30) << "read back at once like any write";
    EXPECT_EQ(other.DataVersion(), before) << "a lazy change alone commits nothing";
    EXPECT_TRUE(store->HasPendingWrites());

    store->SetInt("CurrentMoney", 20);   // a frame with a real change takes the speed along
    store->Commit();
    EXPECT_EQ(ReadCommitted(dbPath),
              (std::map<std::string, std::string>{{"CurrentMoney", "i:20"}, {"CurrentSpeed", "i:30"}}));
    EXPECT_FALSE(store->HasPendingWrites());

    store->SetIntLazily("CurrentSpeed", 31);
    store->CommitAll();
    EXPECT_EQ(ReadCommitted(dbPath)["CurrentSpeed"], "i:31");

    store->SetIntLazily("CurrentSpeed", 32);
    store->SetIntLazily("CurrentMoney", 20);   // the value it holds: no change at all
    store.reset();
    EXPECT_EQ(ReadCommitted(dbPath),
              (std::map<std::string, std::string>{{"CurrentMoney", "i:20"}, {"CurrentSpeed", "i:32"}}));
}

// A disk with little room (a file-size limit stands in for it, in a child process): room for the
// log's bound, and room for less than that (but for the database and SQLite's 32 KiB index).
// The commits that do not fit are written again at once after the log has been folded back and
// emptied, so every frame is saved and nothing needs to be said.
TEST_F(StoreFileTest, CommitsFitOnADiskWithLittleRoom)
{
    for (const rlim_t room : {rlim_t(96 * 1024), rlim_t(40 * 1024)})
    {
        SCOPED_TRACE(std::to_string(room) + " bytes");
        for (const auto& entry : fs::directory_iterator(tmp.dir))
            fs::remove_all(entry.path());
        const std::string said = InChild(
            [&]
            {
                // The write beyond the limit fails with an error instead of killing the process.
                std::signal(SIGXFSZ, SIG_IGN);
                const rlimit limit{room, room};
                setrlimit(RLIMIT_FSIZE, &limit);
                std::string lines;
                Store store;
                store.SetLogFunction([&lines](const std::string& line) { lines += line + "\n"; });
                if (!store.Open(dbPath))
                    lines += "did not open\n";
                for (int frame = 0; frame < 300; ++frame)
                {
                    store.SetInt("CurrentSpeed", frame);
                    store.SetInt("CurrentMoney", frame / 10);
                    store.Commit();
                }
                if (store.HasPendingWrites())
                    lines += "unsaved: " + store.UnsavedProgress() + "\n";
                return lines;
            });
        EXPECT_EQ(said, "");
        EXPECT_EQ(ReadCommitted(dbPath),
                  (std::map<std::string, std::string>{{"CurrentMoney", "i:29"}, {"CurrentSpeed", "i:299"}}));
    }
}

// What the file did not take is named at the end, key by key with what the file keeps instead;
// a write a trigger drops without an error counts as not taken.
TEST_F(StoreFileTest, UnsavedProgressNamesWhatTheFileDidNotTake)
{
    struct Case
    {
        const char* what;
        const char* trigger;
        const char* why;
    };
    const Case cases[] = {
        {"a trigger that refuses",
         "CREATE TRIGGER refuse BEFORE UPDATE ON kv BEGIN SELECT RAISE(ABORT, 'refused'); END", "refused"},
        {"a trigger that drops the row quietly",
         "CREATE TRIGGER refuse BEFORE UPDATE ON kv BEGIN SELECT RAISE(IGNORE); END",
         "the file did not take the write of 'CurrentMoney'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const auto& entry : fs::directory_iterator(tmp.dir))
            fs::remove_all(entry.path());
        logLines.clear();
        Store store;
        Capture(store);
        ASSERT_TRUE(store.Open(dbPath));
        store.SetInt("CurrentMoney", 0);
        store.SetString("Nickname", "Saved");
        store.Commit();
        EXPECT_EQ(store.UnsavedProgress(), "");

        Intruder other(dbPath);
        other.Exec(c.trigger);
        store.SetInt("CurrentMoney", 471);
        store.SetString("Nickname", "New \"name\"");
        store.SetInt("Fresh", 3);
        store.Commit();
        store.CommitAll();
        EXPECT_TRUE(store.HasPendingWrites());
        EXPECT_EQ(store.WhyWritesFailed(), c.why);
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find("cannot write"), std::string::npos) << logLines[0];
        EXPECT_EQ(store.UnsavedProgress(), "CurrentMoney 471 (the file keeps 0), Fresh 3 (not in the file), "
                                           "Nickname \"New \\\"name\\\"\" (the file keeps \"Saved\")");
        EXPECT_EQ(ReadCommitted(dbPath)["CurrentMoney"], "i:0");

        // Changed back to what the file keeps: nothing of it is lost any more.
        store.SetInt("CurrentMoney", 0);
        EXPECT_EQ(store.UnsavedProgress().find("CurrentMoney"), std::string::npos) << store.UnsavedProgress();

        other.Exec("DROP TRIGGER refuse");
        store.Commit();
        EXPECT_EQ(store.UnsavedProgress(), "");
        EXPECT_EQ(store.WhyWritesFailed(), "");
        EXPECT_EQ(ReadCommitted(dbPath)["Nickname"], "s:New \"name\"");
    }
}

// A store that never had a file to write (another copy holds it) has unsaved progress too, but
// nothing failed: the start said so already.
TEST_F(StoreFileTest, ASecondCopysProgressIsUnsavedWithoutAFailure)
{
    Store first;
    ASSERT_TRUE(first.Open(dbPath));
    first.SetInt("CurrentMoney", 300);
    first.Commit();

    Store second;
    Capture(second);
    ASSERT_FALSE(second.Open(dbPath));
    second.SetInt("CurrentMoney", 350);
    second.CommitAll();
    EXPECT_EQ(second.UnsavedProgress(), "CurrentMoney 350 (the file keeps 300)");
    EXPECT_EQ(second.WhyWritesFailed(), "");
}

// The data directory, the database or its lock removed or replaced while the game runs: the
// next commit notices, says so in one line, makes the files again and writes the whole store
// into them; where they cannot be made again the line says so and the store goes on in memory.
TEST_F(StoreFileTest, FilesRemovedWhileRunningAreMadeAgainWithTheWholeStore)
{
    const std::string dataDir = tmp.File("data");
    const std::string db = dataDir + "/progress.db";
    struct Case
    {
        const char* what;
        std::function<void()> remove;
        const char* says;
        bool saved;
    };
    const Case cases[] = {
        {"the data directory", [&] { fs::remove_all(dataDir); }, "the data directory", true},
        {"the database and its log",
         [&]
         {
             for (const char* suffix : {"", "-wal", "-shm"})
                 fs::remove(db + suffix);
         },
         "the database", true},
        {"the database replaced",
         [&]
         {
             fs::remove(db + "-wal");
             fs::remove(db + "-shm");
             fs::rename(db, db + ".old");
             fs::copy_file(db + ".old", db);
         },
         "replaced by another file", true},
        {"the lock", [&] { fs::remove(db + ".lock"); }, "the lock file", true},
        {"the data directory, with a file in its place",
         [&]
         {
             fs::remove_all(dataDir);
             WriteFile(dataDir, "in the way");
         },
         "cannot save there again", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(dataDir);
        logLines.clear();
        Store store;
        Capture(store);
        ASSERT_TRUE(store.Open(db));
        store.SetInt("CurrentMoney", 745);
        store.SetInt("CurrentScore", 1289);
        store.SetString("Nickname", "Kept");
        store.Commit();

        c.remove();
        store.SetInt("CurrentScore", 1300);
        store.Commit();
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_NE(logLines[0].find(c.says), std::string::npos) << logLines[0];
        EXPECT_NE(logLines[0].find("while the game ran"), std::string::npos) << logLines[0];
        store.SetInt("CurrentScore", 1301);
        store.Commit();
        store.Commit();
        EXPECT_EQ(logLines.size(), 1u) << logLines.back();
        if (c.saved)
        {
            EXPECT_NE(logLines[0].find("made it again and saved the whole store into it (3 values)"),
                      std::string::npos)
                << logLines[0];
            EXPECT_FALSE(store.HasPendingWrites());
            EXPECT_EQ(ReadCommitted(db),
                      (std::map<std::string, std::string>{
                          {"CurrentMoney", "i:745"}, {"CurrentScore", "i:1301"}, {"Nickname", "s:Kept"}}));
            // The lock is taken again: a second copy started now does not write.
            Store second;
            second.SetLogFunction([](const std::string&) {});
            EXPECT_FALSE(second.Open(db));
        }
        else
        {
            EXPECT_NE(store.WhyWritesFailed().find("cannot be made"), std::string::npos)
                << store.WhyWritesFailed();
            EXPECT_NE(store.UnsavedProgress().find("CurrentMoney 745 (not in the file)"), std::string::npos)
                << store.UnsavedProgress();
            EXPECT_EQ(ReadFile(dataDir), "in the way");
            fs::remove(dataDir);
        }
    }
}

// A store with nothing to write looks for its files once a second, not every frame: what was
// saved goes with them, so their loss is noticed and mended all the same, without a write.
TEST_F(StoreFileTest, AStoreWithNothingToWriteNoticesRemovedFilesAllTheSame)
{
    const std::string db = tmp.File("data/progress.db");
    Store store;
    Capture(store);
    ASSERT_TRUE(store.Open(db));
    store.SetInt("CurrentMoney", 745);
    store.Commit();
    fs::remove_all(tmp.File("data"));
    const auto removed = std::chrono::steady_clock::now();
    while (logLines.empty() && std::chrono::steady_clock::now() - removed < std::chrono::seconds(3))
    {
        store.Commit();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("made it again"), std::string::npos) << logLines[0];
    EXPECT_EQ(ReadCommitted(db), (std::map<std::string, std::string>{{"CurrentMoney", "i:745"}}));
}

// Whatever stands at the lock's path, the store either holds the lock or says why it cannot and
// does not write: a directory there used to let every copy write at once.
TEST_F(StoreFileTest, ALockThatCannotBeTakenIsSaidAndNothingIsWritten)
{
    {
        Store store;
        ASSERT_TRUE(store.Open(dbPath));
        store.SetInt("CurrentMoney", 500);
    }
    struct Case
    {
        const char* what;
        std::function<void()> place;
        const char* says;
    };
    const Case cases[] = {
        {"a directory", [this] { fs::create_directory(dbPath + ".lock"); }, "is a directory"},
        {"a pipe", [this] { ASSERT_EQ(mkfifo((dbPath + ".lock").c_str(), 0644), 0); },
         "is not a regular file"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove_all(dbPath + ".lock");
        c.place();
        logLines.clear();
        {
            Store first;
            Capture(first);
            EXPECT_FALSE(first.Open(dbPath));
            Store second;
            Capture(second);
            EXPECT_FALSE(second.Open(dbPath));
            for (Store* copy : {&first, &second})
            {
                EXPECT_EQ(copy->GetInt("CurrentMoney"), 500) << "the saved progress is read";
                copy->SetInt("CurrentMoney", copy == &first ? 1 : 2);
                copy->CommitAll();
                EXPECT_EQ(copy->WhyWritesFailed(), "");
            }
        }
        ASSERT_EQ(logLines.size(), 2u);
        for (const std::string& line : logLines)
        {
            EXPECT_NE(line.find("'" + dbPath + ".lock'"), std::string::npos) << line;
            EXPECT_NE(line.find(c.says), std::string::npos) << line;
            EXPECT_NE(line.find("memory only"), std::string::npos) << line;
        }
        EXPECT_EQ(ReadCommitted(dbPath), (std::map<std::string, std::string>{{"CurrentMoney", "i:500"}}));
    }
}

// Integers wider than the game's 32 bits, and numbers that are not whole, are read as the
// nearest value that fits, with one warning each, and the file is mended; a store that may not
// write reads them the same way.
TEST_F(StoreFileTest, StoredIntegersOutsideThirtyTwoBitsAreRepairedWithAWarning)
{
    const auto writeAsEdited = [this]
    {
        Intruder writer(dbPath);
        writer.Exec("CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, ival INTEGER, sval TEXT, "
                    "CHECK((ival IS NULL) <> (sval IS NULL))) WITHOUT ROWID");
        writer.Exec(
            "INSERT OR REPLACE INTO kv VALUES('max', 9223372036854775807, NULL), "
            "('wrap', 4294967796, NULL), ('min', -9223372036854775808, NULL), "
            "('edge', 2147483647, NULL), ('half', 2.5, NULL), ('huge', 1e30, NULL), ('fine', -5, NULL), "
            "('typed', '12abc', NULL), ('name', NULL, 'x')");
    };
    writeAsEdited();
    const std::map<std::string, int> expected = {{"max", INT_MAX},  {"wrap", INT_MAX}, {"min", INT_MIN},
                                                 {"edge", INT_MAX}, {"half", 2},       {"huge", INT_MAX},
                                                 {"fine", -5},      {"typed", 12}};
    const std::vector<std::string> repaired = {"half", "huge", "max", "min", "typed", "wrap"};

    const auto check = [&](Store& store, bool writes)
    {
        for (const auto& [key, value] : expected)
            EXPECT_EQ(store.GetInt(key, 7), value) << key;
        ASSERT_EQ(logLines.size(), repaired.size() + (writes ? 0 : 1)) << logLines.front();
        for (const std::string& key : repaired)
        {
            const auto line = std::find_if(logLines.begin(), logLines.end(),
                                           [&](const std::string& l)
                                           { return l.find("'" + key + "'") != std::string::npos; });
            ASSERT_NE(line, logLines.end()) << key;
            EXPECT_NE(line->find("32-bit whole numbers"), std::string::npos) << *line;
            EXPECT_NE(line->find(std::to_string(expected.at(key))), std::string::npos) << *line;
        }
    };
    {
        // Another copy holding the file reads the same repairs but writes nothing.
        Store first;
        first.SetLogFunction([](const std::string&) {});
        ASSERT_TRUE(first.Open(dbPath));
        first.Commit();
        writeAsEdited();
        Store second;
        Capture(second);
        ASSERT_FALSE(second.Open(dbPath));
        check(second, false);
        second.CommitAll();
    }
    EXPECT_EQ(ReadCommitted(dbPath)["wrap"], "i:4294967796");
    logLines.clear();
    {
        Store store;
        Capture(store);
        ASSERT_TRUE(store.Open(dbPath));
        check(store, true);
    }
    const auto rows = ReadCommitted(dbPath);
    EXPECT_EQ(rows.at("wrap"), "i:" + std::to_string(INT_MAX));
    EXPECT_EQ(rows.at("half"), "i:2");
    EXPECT_EQ(rows.at("max"), "i:" + std::to_string(INT_MAX));
    logLines.clear();
    Store mended;
    Capture(mended);
    ASSERT_TRUE(mended.Open(dbPath));
    EXPECT_TRUE(logLines.empty()) << logLines.front();
}
