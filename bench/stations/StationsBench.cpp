// Stations writing one large table at once, each a process of its own: all inserting rows with reads
// between, against one station doing the same alone. Prints each station's time and its ratio to the time
// alone, and the rows all of them put in a second against the one station's (targets: two stations each
// <= 2.0 x alone, four <= 4.0 x, where a sync costs what a disk's does; on tmpfs, where the turns are the
// whole cost, <= 2.5 x and <= 5.0 x; four together at least 0.8 of the rows a second of one alone).
//
// `--stations=N` sets how many stations run together (2), `--rows=N` the rows the table starts with
// (100,000), `--inserts=N` the rows each station inserts (20,000), `--limit=S` the seconds after which a
// station stops and reports how far it got (600), `--work=DIR` where the benchmark makes its folder (/tmp;
// /dev/shm for tmpfs).
// `--no-sync` leaves the stations' writes unsynced, as on a disk whose flushes cost nothing: a write then
// takes a fraction of a millisecond and the turns change hands far more often.
// `--memo` gives every row a memo text longer than its leader (so each insert writes the .MB too) and a
// station's pass as a form takes it: every 10th insert a range search over its own last rows, then a
// refresh and a look at the next station's last row, under a block cache of 256 KiB (`--cache=KiB`).
//
// The same folder through several mounts (a network share as two machines see it, or FUSE mounts of one
// folder): `--prepare=DIR` makes the tables in DIR and ends; `--folders=A,B,...` then runs only the stations
// together, station i on the i-th folder (round the list again when there are more stations), each first
// asking whether the folder's locks reach the other stations (a folder whose locks stay on one machine is
// refused, and the refusal printed; `--unchecked`: not asked, to see what the rounds do on such a folder).
// `--rounds=N` makes each station's work N counter-and-insert rounds
// instead: the counter row of CNT.DB raised by one in the program's edit order (a look at the table, the
// record lock, the row read and written back one higher), then a row with a memo text inserted; at the end
// the counter must equal the rounds of all stations and every inserted row must be there with its text.
#include "base/FileSystem.h"
#include "engine/Engine.h"
#include "engine/FolderLocks.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace engine;

int StationCount = 2;
int StartRows = 100000;
int Inserts = 20000;
int Rounds = 0;
int LimitSeconds = 600;
bool Synced = true;
bool Memo = false;
int CacheKib = 256;
fs::path Work = "/tmp";
fs::path PrepareOnly;
std::vector<fs::path> Folders;
bool CheckFolder = false; // a station: ask first whether the folder's locks reach the other stations
bool Unchecked = false;   // the stations on mounts do not ask
fs::path g_folder;

constexpr const char* TableName = "STAVKE.DB";
constexpr const char* CounterName = "CNT.DB";

std::string MemoText(int station, int i) {
    return "Napomena " + std::to_string(i) + " stanice " + std::to_string(station) +
           ": staklo dvostruko, okov s lijeve strane, " + std::string(i % 120, '*');
}

Row MakeRow(int station, int i) {
    Row r{Value(), Value::Int(station), Value::Text("Stavka " + std::to_string(i) + " stanice"),
          Value::Int(i % 1000), Value::Text("Mjesto " + std::to_string(i % 97))};
    if (Memo) {
        r[3] = Value::Int(i);
        r.push_back(Value::Text(MemoText(station, i)));
    }
    return r;
}

std::vector<FieldDesc> Fields() {
    std::vector<FieldDesc> f{{"Code", FieldType::AutoInc, 0, false},
                             {"Stanica", FieldType::Short, 0, false},
                             {"Naziv", FieldType::Alpha, 40, false},
                             {"Kolicina", FieldType::Long, 0, false},
                             {"Mjesto", FieldType::Alpha, 20, false}};
    if (Memo) f.push_back({"Napomena", FieldType::Memo, 10, false});
    return f;
}

void Prepare(const fs::path& folder) {
    fs::create_directories(folder);
    CreateTable(folder, TableName, Fields());
    {
        auto t = Table::Open(folder, TableName, OpenMode::Exclusive);
        t->AddIndex({"", "Code", true, true, false, false});
        t->AddIndex({"_Naziv", "Naziv", false, false, true, false});
        if (Memo) t->AddIndex({"_Stanica", "Stanica;Kolicina", false, false, false, false});
    }
    CreateTable(folder, CounterName,
                {{"Code", FieldType::Long, 0, false}, {"Vrijednost", FieldType::Long, 0, false}});
    {
        auto t = Table::Open(folder, CounterName, OpenMode::Exclusive);
        t->AddIndex({"", "Code", true, true, false, false});
        t->OpenCursor()->Insert({Value::Int(1), Value::Int(0)});
    }
    auto t = Table::Open(folder, TableName, OpenMode::Shared);
    constexpr int Batch = 20000;
    for (int from = 0; from < StartRows; from += Batch) {
        std::vector<Row> rows;
        for (int i = from; i < std::min(StartRows, from + Batch); ++i) {
            Row r = MakeRow(0, i);
            r[0] = Value::Int(i + 1);
            rows.push_back(std::move(r));
        }
        t->ReplaceRows({Value::Int(from + 1)}, {Value::Int(from + Batch)}, rows);
    }
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One station (run in a process of its own): its inserts, each followed by a look at the table as a user's
// form would take it (the other stations' rows taken in, a row found by its key and read). Prints the rows
// it inserted and its seconds.
// The memo pass: an insert, every 10th time a range over the station's own last rows read whole, then the
// next station's last row found and read (its memo text with it).
void RunMemoStation(const fs::path& folder, int station, int& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(LimitSeconds);
    auto t = Table::Open(folder, TableName, OpenMode::Shared);
    auto c = t->OpenCursor();
    auto reader = t->OpenCursor();
    reader->SetIndex(reader->FindIndexByName("_Stanica"));
    const int other = station % StationCount + 1;
    std::size_t seen = 0;
    for (; done < Inserts && std::chrono::steady_clock::now() < until; ++done) {
        c->Insert(MakeRow(station, done));
        if (done % 10 == 9) {
            reader->SetRange({Value::Int(station), Value::Int(done - 9)},
                             {Value::Int(station), Value::Int(done)});
            for (reader->First(); !reader->Eof(); reader->Next())
                seen += reader->Read()[5].AsText().size();
            reader->CancelRange();
        }
        t->Refresh();
        reader->FindNearest({Value::Int(other + 1)});
        if (reader->Prior()) seen += reader->Read()[5].AsText().size();
    }
    benchmark::DoNotOptimize(seen);
}

void RunPlainStation(const fs::path& folder, int station, int& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(LimitSeconds);
    auto t = Table::Open(folder, TableName, OpenMode::Shared);
    auto c = t->OpenCursor();
    auto reader = t->OpenCursor();
    std::mt19937 rng(static_cast<unsigned>(station));
    std::size_t seen = 0;
    for (; done < Inserts && std::chrono::steady_clock::now() < until; ++done) {
        c->Insert(MakeRow(station, done));
        t->Refresh();
        if (reader->FindKey({Value::Int(1 + rng() % static_cast<unsigned>(StartRows))}))
            seen += reader->Read()[2].AsText().size();
    }
    benchmark::DoNotOptimize(seen);
}

// The counter raised in the program's edit order, then a row with its memo text inserted.
void RunCounterStation(const fs::path& folder, int station, int& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(LimitSeconds);
    auto counter = Table::Open(folder, CounterName, OpenMode::Shared);
    auto rows = Table::Open(folder, TableName, OpenMode::Shared);
    auto c = counter->OpenCursor();
    auto ins = rows->OpenCursor();
    for (; done < Rounds && std::chrono::steady_clock::now() < until; ++done) {
        for (;;) {
            counter->Refresh();
            if (!c->FindKey({Value::Int(1)})) throw Error("CNT.DB nema brojača");
            try {
                c->LockRecord();
            } catch (const RecordLocked&) {
                continue; // another station is raising it: look again
            }
            Row r = c->Read();
            r[1] = Value::Int(r[1].AsInt() + 1);
            c->Modify(r);
            c->UnlockRecord();
            break;
        }
        ins->Insert(MakeRow(station, done));
    }
}

// Prints "OK <rows> <seconds>" or "FAIL <why>".
int RunStation(const fs::path& folder, int station) {
    const auto start = std::chrono::steady_clock::now();
    int done = 0;
    try {
        if (CheckFolder)
            if (const std::string refused = FolderLocksRefusal(folder); !refused.empty())
                throw Error(refused);
        if (Rounds > 0)
            RunCounterStation(folder, station, done);
        else if (Memo)
            RunMemoStation(folder, station, done);
        else
            RunPlainStation(folder, station, done);
    } catch (const std::exception& e) {
        std::string why = e.what();
        for (char& ch : why)
            if (ch == '\n' || ch == '\r') ch = ' ';
        std::printf("FAIL %d %s\n", done, why.c_str());
        return 1;
    }
    std::printf("OK %d %.3f\n", done, SecondsSince(start));
    return 0;
}

struct StationResult {
    int Rows = 0;
    double Seconds = 0;
    std::string Failure;
};

StationResult ReadResult(FILE* p) {
    StationResult r;
    char line[4096] = {};
    if (p == nullptr || std::fgets(line, sizeof line, p) == nullptr) {
        r.Failure = "the station printed nothing";
        return r;
    }
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "OK") {
        in >> r.Rows >> r.Seconds;
        return r;
    }
    in >> r.Rows;
    std::getline(in >> std::ws, r.Failure);
    if (r.Failure.empty()) r.Failure = line;
    return r;
}

// Starts the stations in processes of their own at once (station i on folders[i % size]) and waits for
// all of them.
std::vector<StationResult> RunStations(const std::vector<fs::path>& folders, int count) {
    const std::string exe = fs::read_symlink("/proc/self/exe").string();
    std::vector<FILE*> pipes;
    for (int s = 1; s <= count; ++s) {
        const fs::path& folder = folders[static_cast<std::size_t>(s - 1) % folders.size()];
        const std::string cmd =
            "'" + exe + "' --station '" + folder.string() + "' " + std::to_string(s) +
            " --stations=" + std::to_string(count) + " --rows=" + std::to_string(StartRows) +
            " --inserts=" + std::to_string(Inserts) + " --rounds=" + std::to_string(Rounds) +
            " --limit=" + std::to_string(LimitSeconds) + (Synced ? "" : " --no-sync") +
            (Memo ? " --memo --cache=" + std::to_string(CacheKib) : "") +
            (Folders.empty() || Unchecked ? "" : " --check-folder");
        pipes.push_back(::popen(cmd.c_str(), "r"));
    }
    std::vector<StationResult> results;
    for (FILE* p : pipes) {
        results.push_back(ReadResult(p));
        if (p) ::pclose(p);
    }
    return results;
}

fs::path FreshCopy(const std::string& name) {
    const fs::path to = g_folder / name;
    fs::remove_all(to);
    fs::copy(g_folder / "base", to);
    return to;
}

StationResult g_alone;
std::vector<StationResult> g_together;

void OneStation(benchmark::State& state) {
    for (auto _ : state) {
        g_alone = RunStations({FreshCopy("alone")}, 1).at(0);
        state.SetIterationTime(g_alone.Seconds);
    }
    state.counters["rows"] = g_alone.Rows;
}

double Slowest(const std::vector<StationResult>& results) {
    double s = 0;
    for (const auto& r : results)
        s = std::max(s, r.Seconds);
    return s;
}

void StationsTogether(benchmark::State& state) {
    for (auto _ : state) {
        g_together = RunStations(Folders.empty() ? std::vector<fs::path>{FreshCopy("together")} : Folders,
                                 StationCount);
        state.SetIterationTime(Slowest(g_together));
    }
    for (std::size_t s = 0; s < g_together.size(); ++s) {
        state.counters["rows" + std::to_string(s + 1)] = g_together[s].Rows;
        state.counters["seconds" + std::to_string(s + 1)] = g_together[s].Seconds;
    }
}

// Every row each station was told went in is there, once; in the rounds, the counter holds them all and
// every text is the station's.
void CheckTable(const fs::path& folder) {
    try {
        auto t = Table::Open(folder, TableName, OpenMode::Shared);
        std::int64_t told = 0;
        for (const auto& r : g_together)
            told += r.Rows;
        std::int64_t stations = 0, wrongTexts = 0;
        auto rows = t->OpenCursor();
        for (rows->First(); rows->OnRow(); rows->Next()) {
            const Row& r = rows->Read();
            const int station = static_cast<int>(r[1].AsInt());
            if (station == 0) continue;
            ++stations;
            if (Memo && r[5].AsText() != MemoText(station, static_cast<int>(r[3].AsInt()))) ++wrongTexts;
        }
        std::printf("  %-22s %6lld rows of the stations, %lld told%s\n", "the table holds",
                    static_cast<long long>(stations), static_cast<long long>(told),
                    stations == told ? "" : "  WRONG");
        if (Memo)
            std::printf("  %-22s %6lld%s\n", "memo texts wrong", static_cast<long long>(wrongTexts),
                        wrongTexts == 0 ? "" : "  WRONG");
        if (const std::string damage = t->DamageReport(); !damage.empty())
            std::printf("  damage: %s  WRONG\n", damage.c_str());
        if (Rounds == 0) return;
        auto counter = Table::Open(folder, CounterName, OpenMode::Shared);
        auto c = counter->OpenCursor();
        const std::int64_t value = c->FindKey({Value::Int(1)}) ? c->Read()[1].AsInt() : -1;
        std::printf("  %-22s %6lld, %lld told%s\n", "the counter holds", static_cast<long long>(value),
                    static_cast<long long>(told), value == told ? "" : "  WRONG");
    } catch (const std::exception& e) {
        std::printf("  the tables cannot be read back: %s  WRONG\n", e.what());
    }
}

void Report() {
    const bool mounts = !Folders.empty();
    std::printf("\n%d stations %s %d %s each (with reads between) into a table of %d rows%s%s:\n",
                StationCount, Rounds > 0 ? "running" : "inserting", Rounds > 0 ? Rounds : Inserts,
                Rounds > 0 ? "counter-and-insert rounds" : "rows", StartRows, Memo ? " with memo texts" : "",
                Synced ? "" : ", writes not synced");
    const double alone = g_alone.Seconds;
    if (!mounts)
        std::printf("  %-22s %6d rows %9.2f s %9.0f rows/s\n", "one station alone", g_alone.Rows, alone,
                    alone > 0 ? g_alone.Rows / alone : 0);
    int total = 0;
    for (std::size_t s = 0; s < g_together.size(); ++s) {
        const StationResult& r = g_together[s];
        total += r.Rows;
        if (!r.Failure.empty()) {
            std::printf("  station %zu of %d failed after %d: %s\n", s + 1, StationCount, r.Rows,
                        r.Failure.c_str());
            continue;
        }
        std::printf("  station %zu of %-8d %6d rows %9.2f s", s + 1, StationCount, r.Rows, r.Seconds);
        if (!mounts && alone > 0) std::printf(" %6.2f x alone", r.Seconds / alone);
        std::printf("%s\n", r.Rows < (Rounds > 0 ? Rounds : Inserts) ? ", stopped at the limit" : "");
    }
    const double slowest = Slowest(g_together);
    if (slowest > 0) {
        std::printf("  %-22s %6d rows %9.2f s %9.0f rows/s", "all together", total, slowest, total / slowest);
        if (!mounts && alone > 0 && g_alone.Rows > 0)
            std::printf(" %6.2f of one alone", (total / slowest) / (g_alone.Rows / alone));
        std::printf("\n");
    }
    CheckTable(mounts ? Folders.front() : g_folder / "together");
}

bool Option(const char* arg, const char* name, const char*& value) {
    const std::size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0) return false;
    value = arg + n;
    return true;
}

// Takes the benchmark's own options out of argv.
std::vector<char*> ReadOptions(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        const char* v = nullptr;
        if (Option(argv[i], "--rows=", v))
            StartRows = std::max(1000, std::atoi(v));
        else if (Option(argv[i], "--inserts=", v))
            Inserts = std::max(1, std::atoi(v));
        else if (Option(argv[i], "--rounds=", v))
            Rounds = std::max(0, std::atoi(v));
        else if (Option(argv[i], "--stations=", v))
            StationCount = std::max(1, std::atoi(v));
        else if (std::strcmp(argv[i], "--no-sync") == 0)
            Synced = false;
        else if (std::strcmp(argv[i], "--memo") == 0)
            Memo = true;
        else if (Option(argv[i], "--cache=", v))
            CacheKib = std::max(64, std::atoi(v));
        else if (Option(argv[i], "--limit=", v))
            LimitSeconds = std::max(1, std::atoi(v));
        else if (Option(argv[i], "--work=", v))
            Work = v;
        else if (Option(argv[i], "--prepare=", v))
            PrepareOnly = v;
        else if (std::strcmp(argv[i], "--check-folder") == 0)
            CheckFolder = true;
        else if (std::strcmp(argv[i], "--unchecked") == 0)
            Unchecked = true;
        else if (Option(argv[i], "--folders=", v)) {
            std::stringstream list(v);
            for (std::string f; std::getline(list, f, ',');)
                if (!f.empty()) Folders.push_back(f);
        } else
            rest.push_back(argv[i]);
    }
    // The rounds insert rows with memo texts.
    if (Rounds > 0 || !PrepareOnly.empty()) Memo = true;
    return rest;
}

} // namespace

BENCHMARK(OneStation)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
BENCHMARK(StationsTogether)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

int main(int argc, char** argv) {
    std::vector<char*> rest = ReadOptions(argc, argv);
    argc = static_cast<int>(rest.size());
    argv = rest.data();
    if (argc == 4 && std::strcmp(argv[1], "--station") == 0) {
        base::SetDiskSync(Synced);
        if (Memo) SetBlockCacheBytes(static_cast<std::uint64_t>(CacheKib) << 10);
        return RunStation(argv[2], std::atoi(argv[3]));
    }
    if (!PrepareOnly.empty()) {
        std::printf("Preparing a table of %d rows in %s ...\n", StartRows, PrepareOnly.c_str());
        Prepare(PrepareOnly);
        return 0;
    }
    if (Rounds > 0 && Folders.empty()) {
        std::fprintf(stderr, "--rounds needs --folders (a folder made with --prepare)\n");
        return 2;
    }

    std::string pattern = (Work / "plom-stations-XXXXXX").string();
    if (Folders.empty()) {
        g_folder = ::mkdtemp(pattern.data());
        std::printf("Preparing a table of %d rows in %s ...\n", StartRows, g_folder.c_str());
        std::fflush(stdout);
        base::SetDiskSync(false); // throwaway data; the stations' writes sync again
        Prepare(g_folder / "base");
        base::SetDiskSync(true);
    }

    benchmark::Initialize(&argc, argv);
    if (!Folders.empty()) {
        // The prepared table as it stands: the stations run once, together.
        benchmark::ClearRegisteredBenchmarks();
        benchmark::RegisterBenchmark("StationsTogether", StationsTogether)
            ->Unit(benchmark::kSecond)
            ->Iterations(1)
            ->UseManualTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    Report();
    if (Folders.empty()) fs::remove_all(g_folder);
    return 0;
}
