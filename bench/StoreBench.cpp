#include "ScratchDir.h"
#include "platform/Store.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace
{
// A real database file in a scratch directory of its own, removed afterwards.
class BenchDb
{
public:
    BenchDb()
    {
        if (dir.path.empty())
            throw std::runtime_error("cannot make a directory under " + std::string(DRAGSTRIP_BENCH_SCRATCH));
        store.SetLogFunction([](const std::string&) {});
        if (!store.Open(dir.path + "/progress.db"))
            throw std::runtime_error("cannot open the benchmark database");
        // About as many keys as a player's progress holds.
        for (int i = 0; i < 100; ++i)
            store.SetInt("Car" + std::to_string(i) + "Stage", i);
        store.SetInt("CurrentMoney", 1500);
        store.Commit();
    }
    ~BenchDb() { store.Commit(); }

    ScratchDir dir{"storebench"};   // first, so the store is closed before its directory goes
    Store store;
};
}   // namespace

static void BM_StoreGetInt(benchmark::State& state)
{
    BenchDb db;
    const std::string key = "CurrentMoney";
    for (auto _ : state)
        benchmark::DoNotOptimize(db.store.GetInt(key));
}
BENCHMARK(BM_StoreGetInt);

// One frame's worth of writes committed to the file: five changed integers, one transaction. A
// commit appends to the write-ahead log; the checkpoints that fold the log into the file and
// flush both to disk (whenever the log passes 64 KiB, every 15 commits here) fall among the
// iterations and are averaged in. The game commits this way only in frames that change
// progress (a purchase, a race's results, a setting).
static void BM_StoreCommitFrame(benchmark::State& state)
{
    BenchDb db;
    int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        db.store.SetInt("CurrentSpeed", frame);
        db.store.SetInt("CurrentMoney", frame * 2);
        db.store.SetInt("CurrentScore", frame * 3);
        db.store.SetInt("ContadorIntersticial", frame % 6);
        db.store.SetInt("Car3Stage", frame % 5);
        db.store.Commit();
    }
}
BENCHMARK(BM_StoreCommitFrame)->Unit(benchmark::kMicrosecond);

// A frame of the race at speed: the only change is the speed readout's value, which the race
// sets lazily, so the frame's end writes nothing and only looks whether the files are still there.
static void BM_StoreCommitRaceFrame(benchmark::State& state)
{
    BenchDb db;
    int frame = 0;
    for (auto _ : state)
    {
        db.store.SetIntLazily("CurrentSpeed", ++frame);
        db.store.Commit();
    }
}
BENCHMARK(BM_StoreCommitRaceFrame)->Unit(benchmark::kMicrosecond);

// The frame end when nothing changed, as on most menu frames.
static void BM_StoreCommitNothingChanged(benchmark::State& state)
{
    BenchDb db;
    for (auto _ : state)
    {
        db.store.SetInt("CurrentMoney", 1500);
        db.store.Commit();
    }
}
BENCHMARK(BM_StoreCommitNothingChanged);
