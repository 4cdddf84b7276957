// Stations on a network share, each behind a client that keeps what it read of the files (a model of the
// Linux NFS client): every read under a lock sees what the other stations committed, so their
// counter-and-insert rounds lose nothing.
#include "base/FileSystem.h"
#include "engine/Engine.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/NfsClientFileSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace engine;

std::string Text(int station, int round) {
    return "Napomena " + std::to_string(round) + " stanice " + std::to_string(station) + ": " +
           std::string(static_cast<std::size_t>(round % 90), '*');
}

void CreateTables(const fs::path& folder) {
    CreateTable(folder, "CNT.DB",
                {{"Code", FieldType::Long, 0, false}, {"Vrijednost", FieldType::Long, 0, false}});
    {
        auto t = Table::Open(folder, "CNT.DB", OpenMode::Exclusive);
        t->AddIndex({"", "Code", true, true, false, false});
        t->OpenCursor()->Insert({Value::Int(1), Value::Int(0)});
    }
    CreateTable(folder, "STAVKE.DB",
                {{"Code", FieldType::AutoInc, 0, false},
                 {"Stanica", FieldType::Short, 0, false},
                 {"Krug", FieldType::Long, 0, false},
                 {"Napomena", FieldType::Memo, 10, false}});
    auto t = Table::Open(folder, "STAVKE.DB", OpenMode::Exclusive);
    t->AddIndex({"", "Code", true, true, false, false});
}

// One round as the program edits: a look at the table, the record lock, the row read, written back one
// higher; then a row with a memo text inserted.
void Round(Table& counter, Cursor& c, Cursor& rows, int station, int round) {
    for (;;) {
        counter.Refresh();
        if (!c.FindKey({Value::Int(1)})) throw Error("CNT.DB nema brojača");
        try {
            c.LockRecord();
        } catch (const RecordLocked&) {
            continue;
        }
        Row r = c.Read();
        r[1] = Value::Int(r[1].AsInt() + 1);
        c.Modify(r);
        c.UnlockRecord();
        break;
    }
    rows.Insert({Value(), Value::Int(station), Value::Int(round), Value::Text(Text(station, round))});
}

// A station behind its own caching client (folder, station, rounds). Exit 0; 1 when a round failed (on
// stderr); 2 when the client never answered a read from what it kept (the model would prove nothing).
PLOM_CHILD_ROLE(ShareStation) {
    const fs::path folder = args.at(0);
    const int station = std::stoi(args.at(1));
    const int rounds = std::stoi(args.at(2));
    base::SetDiskSync(false);
    testsupport::NfsClientFileSystem client(folder);
    const base::ScopedFileSystem behindClient(client);
    try {
        auto counter = Table::Open(folder, "CNT.DB", OpenMode::Shared);
        auto rows = Table::Open(folder, "STAVKE.DB", OpenMode::Shared);
        auto c = counter->OpenCursor();
        auto ins = rows->OpenCursor();
        for (int i = 0; i < rounds; ++i)
            Round(*counter, *c, *ins, station, i);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return client.CachedReads() > 0 ? 0 : 2;
}

TEST(NetworkShare, TwoStationsBehindCachingClientsLoseNoUpdateAndNoRow) {
    testsupport::TempFolder tmp;
    CreateTables(tmp.Path());
    constexpr int Rounds = 300;
    std::vector<std::unique_ptr<testsupport::ChildProcess>> stations;
    for (int s = 1; s <= 2; ++s)
        stations.push_back(testsupport::ChildProcess::Role(
            "ShareStation", {tmp.Path().string(), std::to_string(s), std::to_string(Rounds)}));
    for (const auto& station : stations) {
        const auto status = station->Wait(std::chrono::minutes(10));
        ASSERT_TRUE(status) << "a station did not finish";
        EXPECT_TRUE(status->Success()) << status->Describe() << "\n" << station->Errors();
    }

    auto counter = Table::Open(tmp.Path(), "CNT.DB", OpenMode::Shared);
    auto c = counter->OpenCursor();
    ASSERT_TRUE(c->FindKey({Value::Int(1)}));
    EXPECT_EQ(c->Read()[1].AsInt(), 2 * Rounds) << "increments lost";
    auto rows = Table::Open(tmp.Path(), "STAVKE.DB", OpenMode::Shared);
    EXPECT_EQ(rows->DamageReport(), "");
    EXPECT_EQ(rows->RecordCount(), 2 * Rounds) << "rows lost";
    std::vector<int> seen(2 * Rounds, 0);
    auto r = rows->OpenCursor();
    for (r->First(); r->OnRow(); r->Next()) {
        const Row& row = r->Read();
        const int station = static_cast<int>(row[1].AsInt()), round = static_cast<int>(row[2].AsInt());
        ASSERT_TRUE(station >= 1 && station <= 2 && round >= 0 && round < Rounds);
        EXPECT_EQ(row[3].AsText(), Text(station, round));
        ++seen[static_cast<std::size_t>((station - 1) * Rounds + round)];
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 2 * Rounds) << "a round's row is missing or twice";
}

} // namespace
