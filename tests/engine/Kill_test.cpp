// A child process writes in a loop and is killed at random instants; every reopen must find a consistent
// table holding every write the child had finished (at most the one write in progress may be missing or
// present).
#include "Consistency.h"
#include "engine/Engine.h"
#include "engine/Journal.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <unistd.h>

namespace {

using namespace engine;

struct Op {
    std::int32_t Kind; // 0 started, 1 insert, 2 modify, 3 delete
    std::int32_t Key;
    std::int32_t Qty;
};

// Writes until killed (folder, seed), reporting each finished write on stdout.
PLOM_CHILD_ROLE(KilledWriter) {
    const fs::path folder = args.at(0);
    const auto seed = static_cast<unsigned>(std::stoul(args.at(1)));
    {
        auto t = Table::Open(folder, "KILL.DB", OpenMode::Shared);
        const Op ready{0, 0, 0}; // the table is open: the random instant of the kill starts now
        if (::write(STDOUT_FILENO, &ready, sizeof ready) != sizeof ready) return 3;
        auto c = t->OpenCursor();
        std::mt19937 rng(seed);
        std::int32_t next = 1;
        c->Last();
        if (c->OnRow()) next = static_cast<std::int32_t>(c->Read()[0].AsInt()) + 1;
        for (;;) {
            Op op{1, next, static_cast<std::int32_t>(rng() % 100000)};
            const int r = static_cast<int>(rng() % 10);
            if (r < 6) {
                const std::string memo(rng() % 2500, static_cast<char>('a' + rng() % 26));
                c->Insert({Value::Int(op.Key), Value::Text("k" + std::to_string(op.Qty)), Value::Int(op.Qty),
                           Value::Text(memo)});
                ++next;
            } else {
                op.Key = static_cast<std::int32_t>(1 + rng() % static_cast<unsigned>(next));
                if (!c->FindKey({Value::Int(op.Key)})) continue;
                if (r < 8) {
                    op.Kind = 2;
                    c->Modify({Value::Int(op.Key), Value::Text("m" + std::to_string(op.Qty)),
                               Value::Int(op.Qty), Value::Text(std::string(rng() % 100, 'z'))});
                } else {
                    op.Kind = 3;
                    c->Delete();
                }
            }
            t->SaveChanges();
            if (::write(STDOUT_FILENO, &op, sizeof op) != sizeof op) return 3;
        }
    }
}

std::map<std::int32_t, std::int32_t> Contents(const fs::path& folder) {
    std::map<std::int32_t, std::int32_t> rows;
    auto t = Table::Open(folder, "KILL.DB", OpenMode::Shared);
    auto c = t->OpenCursor();
    for (c->First(); c->OnRow(); c->Next())
        rows[static_cast<std::int32_t>(c->Read()[0].AsInt())] =
            static_cast<std::int32_t>(c->Read()[2].AsInt());
    return rows;
}

TEST(KillSafety, EveryFinishedWriteSurvivesAKillAtAnyInstant) {
    testsupport::TempFolder tmp;
    CreateTable(tmp.Path(), "KILL.DB",
                {{"Id", FieldType::Long, 0, false},
                 {"Name", FieldType::Alpha, 20, false},
                 {"Qty", FieldType::Long, 0, false},
                 {"Note", FieldType::Memo, 10, false}});
    {
        auto t = Table::Open(tmp.Path(), "KILL.DB", OpenMode::Exclusive);
        t->AddIndex({"", "Id", true, true, false, false});
        t->AddIndex({"ByName", "Name", false, false, true, false});
    }
    std::map<std::int32_t, std::int32_t> model;
    std::mt19937 rng(7);
    int sawWrites = 0;
    // A loaded machine may let a child finish few writes before its kill: go on past 40 rounds until
    // enough writes were seen.
    for (int round = 0; round < 40 || (sawWrites <= 40 && round < 400); ++round) {
        auto child = testsupport::ChildProcess::Role(
            "KilledWriter", {tmp.Path().string(), std::to_string(static_cast<unsigned>(round) * 977u + 1u)});
        ASSERT_TRUE(child->Read(sizeof(Op))) << child->Errors();
        ::usleep(static_cast<useconds_t>(2000 + rng() % 25000));
        const testsupport::ExitStatus status = child->Kill();
        ASSERT_TRUE(status.KilledBy(SIGKILL))
            << "child ended by itself with " << status.Describe() << ": " << child->Errors();

        const std::string reported = child->ReadAll();
        for (std::size_t at = 0; at + sizeof(Op) <= reported.size(); at += sizeof(Op)) {
            Op op;
            std::memcpy(&op, reported.data() + at, sizeof op);
            ++sawWrites;
            if (op.Kind == 3)
                model.erase(op.Key);
            else
                model[op.Key] = op.Qty;
        }

        // The definition read without opening finishes an interrupted write first, so its count is right.
        const TableInfo info = ReadTableInfo(tmp.Path(), "KILL.DB");
        ASSERT_EQ(enginetest::CheckConsistency(tmp.Path(), "KILL.DB"), "") << "round " << round;
        const auto actual = Contents(tmp.Path());
        EXPECT_EQ(info.RecordCount, static_cast<std::int64_t>(actual.size())) << "round " << round;
        // The write in progress at the kill may or may not have happened: at most one key differs.
        int differences = 0;
        for (const auto& [k, v] : model) {
            const auto it = actual.find(k);
            if (it == actual.end() || it->second != v) ++differences;
        }
        for (const auto& [k, v] : actual)
            if (!model.count(k)) ++differences;
        ASSERT_LE(differences, 1) << "round " << round;
        model = actual;
    }
    EXPECT_GT(sawWrites, 40);
}

} // namespace

namespace {

// A pending journal left beside a table that was replaced afterwards (its .DB deleted by mask, another table
// renamed into its name) is not replayed into the new files.
TEST(KillSafety, AStaleJournalNeverTouchesAReplacedTable) {
    testsupport::TempFolder tmp;
    std::string pending;
    {
        CreateTable(tmp.Path(), "ROBA.DB",
                    {{"Id", FieldType::Long, 0, false}, {"Naziv", FieldType::Alpha, 20, false}});
        auto t = Table::Open(tmp.Path(), "ROBA.DB", OpenMode::Shared);
        auto c = t->OpenCursor();
        for (int i = 1; i <= 3; ++i)
            c->Insert({Value::Int(i), Value::Text("stari " + std::to_string(i))});
        pending = tmp.Read("ROBA.JNL");
        pending[16] = 1; // as if the process died while applying its last write
    }
    fs::remove(tmp / "ROBA.DB");
    CreateTable(tmp.Path(), "NOVI.DB",
                {{"Id", FieldType::Long, 0, false}, {"Naziv", FieldType::Alpha, 20, false}});
    Table::Open(tmp.Path(), "NOVI.DB", OpenMode::Shared)
        ->OpenCursor()
        ->Insert({Value::Int(7), Value::Text("novi")});
    RenameTable(tmp.Path(), "NOVI.DB", "ROBA.DB");
    tmp.Write("ROBA.JNL", pending);

    auto t = Table::Open(tmp.Path(), "ROBA.DB", OpenMode::Shared);
    EXPECT_EQ(t->RecordCount(), 1);
    auto c = t->OpenCursor();
    c->First();
    EXPECT_EQ(c->Read()[1].AsText(), "novi");
}

// The same table under other inodes (the folder copied while a write was pending, a shared folder mounted
// anew): its pending journal is still replayed, whether the write had reached none of the files or all.
TEST(KillSafety, APendingJournalIsReplayedIntoACopyOfItsTable) {
    for (const bool applied : {false, true}) {
        SCOPED_TRACE(applied ? "the files already written" : "none of the files written");
        testsupport::TempFolder tmp;
        const fs::path first = tmp / "prvi", copy = tmp / "kopija";
        fs::create_directories(first);
        CreateTable(first, "ROBA.DB",
                    {{"Id", FieldType::Long, 0, false}, {"Opis", FieldType::Memo, 10, false}});
        Table::Open(first, "ROBA.DB", OpenMode::Exclusive)->AddIndex({"", "Id", true, true, false, false});
        std::map<std::string, std::string> before;
        std::string pending;
        {
            auto t = Table::Open(first, "ROBA.DB", OpenMode::Shared);
            auto c = t->OpenCursor();
            c->Insert({Value::Int(1), Value::Text(std::string(500, 'a'))});
            c->FindKey({Value::Int(1)});
            c->Modify({Value::Int(1), Value::Text(std::string(700, 'b'))});
            for (const auto& name : {"ROBA.DB", "ROBA.PX", "ROBA.MB"})
                before[name] = testsupport::ReadFile(first / name);
            c->Insert({Value::Int(2), Value::Text(std::string(3000, 'c'))});
            pending = testsupport::ReadFile(first / "ROBA.JNL");
            pending[16] = 1; // as if the process died while applying its last write
        }
        fs::create_directories(copy);
        for (const auto& name : {"ROBA.DB", "ROBA.PX", "ROBA.MB"}) {
            std::ofstream out(copy / name, std::ios::binary);
            const std::string bytes = applied ? testsupport::ReadFile(first / name) : before[name];
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        std::ofstream(copy / "ROBA.JNL", std::ios::binary)
            .write(pending.data(), static_cast<std::streamsize>(pending.size()));
        auto t = Table::Open(copy, "ROBA.DB", OpenMode::Shared);
        EXPECT_EQ(t->DamageReport(), "");
        auto c = t->OpenCursor();
        ASSERT_TRUE(c->FindKey({Value::Int(2)}));
        EXPECT_EQ(c->Read()[1].AsText(), std::string(3000, 'c'));
        ASSERT_TRUE(c->FindKey({Value::Int(1)}));
        EXPECT_EQ(c->Read()[1].AsText(), std::string(700, 'b'));
    }
}

// Two writes of one transaction into one sector, with bytes between them that neither names (a header's
// fields): merged into one write, the bytes between keep what the file held, and a replay of the journal
// writes the same.
TEST(KillSafety, WritesMergedInOneSectorKeepTheBytesBetweenThem) {
    testsupport::TempFolder tmp;
    std::string original(2048, '\0');
    for (std::size_t i = 0; i < original.size(); ++i)
        original[i] = static_cast<char>('A' + i % 26);
    tmp.Write("ROBA.DB", original);
    std::string expected = original;
    expected.replace(0x06, 4, "1234");
    expected.replace(0x12, 2, "xy");
    expected.replace(0x10, 1, "z"); // a later write inside the merged range wins
    Transaction t;
    t.Writes.push_back({TableFile::Db, 0x12, "xy"});
    t.Writes.push_back({TableFile::Db, 0x06, "1234"});
    t.Writes.push_back({TableFile::Db, 0x10, "z"});
    std::string journal;
    {
        TableFiles files(tmp / "ROBA.DB", tmp / "ROBA.PX", tmp / "ROBA.MB", "ROBA.DB");
        Journal j(tmp / "ROBA.JNL", "ROBA.DB");
        j.Commit(t, files);
        journal = tmp.Read("ROBA.JNL");
    }
    EXPECT_EQ(tmp.Read("ROBA.DB"), expected);

    // The same journal replayed onto the file as it was before the write.
    fs::remove(tmp / "ROBA.DB");
    tmp.Write("ROBA.DB", original);
    journal[16] = 1;
    fs::remove(tmp / "ROBA.JNL");
    tmp.Write("ROBA.JNL", journal);
    TableFiles files(tmp / "ROBA.DB", tmp / "ROBA.PX", tmp / "ROBA.MB", "ROBA.DB");
    Journal j(tmp / "ROBA.JNL", "ROBA.DB");
    EXPECT_TRUE(j.Recover(files));
    EXPECT_EQ(tmp.Read("ROBA.DB"), expected);
}

} // namespace

namespace {

using namespace engine;

// The notes of the last writes ride in the journal: a catch-up a few writes behind gets exactly theirs, in
// order, however many writes came before; one further behind than the notes reach is told so (and reads the
// table whole). Notes of every size, so that old ones are dropped for bytes as well as for their count.
TEST(JournalNotes, ACatchUpGetsTheNotesOfTheWritesSinceAsLongAsTheyReach) {
    testsupport::TempFolder tmp;
    tmp.Write("ROBA.DB", std::string(4096, '\0'));
    TableFiles files(tmp / "ROBA.DB", tmp / "ROBA.PX", tmp / "ROBA.MB", "ROBA.DB");
    Journal j(tmp / "ROBA.JNL", "ROBA.DB");
    auto noteOf = [](std::uint64_t generation) {
        return "n" + std::to_string(generation) + std::string(generation % 97, '.');
    };
    std::uint64_t last = 0;
    for (int i = 0; i < 700; ++i) {
        Transaction t;
        t.Writes.push_back({TableFile::Db, static_cast<std::uint64_t>(i % 8) * 512, std::string(16, 'w')});
        t.Note = noteOf(last + 1);
        last = j.Commit(t, files);
    }
    ASSERT_EQ(last, 700u);
    std::size_t reach = 0;
    for (std::uint64_t from = last - 1; from > 0; --from) {
        std::vector<std::string> notes;
        Transaction lastWrite;
        if (!j.ChangesSince(files, from, last, notes, lastWrite)) break;
        ASSERT_EQ(notes.size(), last - from);
        for (std::size_t k = 0; k < notes.size(); ++k)
            ASSERT_EQ(notes[k], noteOf(from + 1 + k)) << "from " << from;
        reach = notes.size();
    }
    // Kept within a few kilobytes, yet far back enough for a station a busy minute behind.
    EXPECT_GT(reach, 60u);
    EXPECT_LT(reach, 512u);
    std::vector<std::string> notes;
    Transaction lastWrite;
    EXPECT_FALSE(j.ChangesSince(files, last - reach - 1, last, notes, lastWrite));
}

} // namespace
