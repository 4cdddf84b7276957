/*
 * Drives TDrvnCompress through packing, appending, extraction, volume splitting and single-file
 * copy on real files in the KitTest temporary folder. Each test checks the archive bytes, the
 * files that come out, and the events and errors along the way. The Archive fixture keeps one
 * TDrvnCompress for the whole test, so Overwrite, Abort, handlers and the compressed-file path
 * carry from one step to the next. Many tests patch a good archive at fixed offsets: a five-byte
 * head (a little-endian record count, then a layout byte) and 164-byte records whose fields the
 * first test lays out. SmallDisk and FileSizeLimit force short writes followed by ENOSPC or EFBIG,
 * the first through base::ScopedFileSystem and the second through the process's RLIMIT_FSIZE.
 */
#include "base/FileSystem.h"
#include "setup/kit/DrvnCompress.h"
#include "setup/kit/KitExceptions.h"
#include "tests/setup/kit/KitTestEnv.h"

#include <csignal>
#include <cstring>
#include <fstream>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

using namespace setup;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& file) {
    return testsupport::ReadFile(file);
}

// Creates missing parent folders first, so tests can write straight to paths such as src/a or
// out/x; trunc replaces any earlier content.
void Spit(const std::string& file, const std::string& bytes) {
    fs::create_directories(fs::path(file).parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The fixed seed makes the bytes repeatable, so a test can regenerate the same content later to
// compare it; each byte is the low eight bits of one draw.
std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s)
        c = static_cast<char>(gen());
    return s;
}

// Builds repetitive, compressible text of exactly n bytes. The word index cycles as (i*7 + i/3) %
// 6, so i=0 picks 0, i=1 picks 1, i=2 picks 2 and i=3 picks (21+1)%6 = 4.
std::string Text(std::size_t n) {
    std::string s;
    static const char* words[] = {"prozor ", "vrata ", "okvir ", "krilo ", "staklo ", "profil\n"};
    for (std::size_t i = 0; s.size() < n; ++i)
        s += words[(i * 7 + i / 3) % 6];
    // The last word can overshoot n, so the result is cut back to exactly n bytes.
    s.resize(n);
    return s;
}

void SetMtime(const std::string& file, time_t seconds) {
    // Access and modification times both get the given whole seconds with no microseconds, so
    // later st_mtime checks compare exact values.
    struct timeval tv[2] = {{seconds, 0}, {seconds, 0}};
    ::utimes(file.c_str(), tv);
}

// Writes the lowest byte first, the order the archive uses for its integer fields; e.g. 169 gives
// A9 00 00 00.
std::string Le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// The single zip object lives for the whole test, so Pack and Unpack share its compressed file,
// handlers, Overwrite and Abort state.
class Archive : public setuptest::KitTest {
protected:
    // Always targets files.1 in the temp folder; lzcOnlyAdd appends to it instead of replacing it.
    void Pack(const std::vector<std::string>& files, TlzhCommand command = lzcOverwrite,
              TCompressionLevel level = colMax) {
        zip.SetCompressedFile(Path("files.1"));
        zip.CompressionLevel = level;
        zip.SetFilesToProcess(files);
        zip.Compress(command);
    }
    void Unpack(const std::vector<std::string>& names, const std::string& dir = "out") {
        // Keeps a compressed file that a test set directly, such as flip.1 or evil.1, and falls
        // back to files.1 only when none is set yet.
        zip.SetCompressedFile(zip.CompressedFile().empty() ? Path("files.1") : zip.CompressedFile());
        zip.ExtractDirectory = Path(dir);
        zip.SetFilesToProcess(names);
        zip.Extract();
    }
    TDrvnCompress zip;
};

} // namespace

// Rebuilds a one-member archive by hand and compares it byte for byte, which fixes the offset of
// every record field used by the later tests.
TEST_F(Archive, OneMemberLayoutMatchesTheRecordByteForByte) {
    // The names below are relative, so the stored key is just a.txt, five bytes long.
    EnterTemp();
    Spit(Path("a.txt"), "hello");
    SetMtime(Path("a.txt"), 1577934245); // 2020-01-02 03:04:05 UTC
    zip.SetCompressedFile("files.1");
    zip.SetFilesToProcess({"a.txt"});
    zip.Compress(lzcOverwrite);

    // The expected stream is made by zlib at level 9, the level colMax has to match. compressBound
    // gives room for the worst case and the resize trims to what compress2 wrote.
    uLongf zlen = compressBound(5);
    std::string z(zlen, '\0');
    ASSERT_EQ(
        compress2(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>("hello"), 5, 9),
        Z_OK);
    z.resize(zlen);

    // Zero-filled, so any field or padding left unset must be zero in the archive too.
    std::string record(164, '\0');
    auto put = [&](std::size_t at, const std::string& bytes) { record.replace(at, bytes.size(), bytes); };
    put(0, Le32(1));
    // The date is a double of whole days plus the fraction of the day. 1577934245 mod 86400 =
    // 11045 seconds = 3:04:05, giving 43832 + 11045/86400 ≈ 43832.12784.
    const double date = 43832.0 + (3 * 3600 + 4 * 60 + 5) / 86400.0;
    std::string dateBytes(8, '\0');
    std::memcpy(dateBytes.data(), &date, 8);
    put(4, dateBytes);
    // The end position is inclusive: after the 5-byte head and the 164-byte record, the last data
    // byte is at 5+164+z.size()-1. A 13-byte stream would give 181.
    put(16, Le32(static_cast<std::uint32_t>(5 + 164 + z.size() - 1)));
    // The name is length-prefixed: byte 20 holds 5 and the characters follow from byte 21.
    put(20, std::string(1, '\5') + "a.txt");
    // NextHeader points just past this member's data, which for the last member is the end of the
    // file.
    put(124, Le32(static_cast<std::uint32_t>(5 + 164 + z.size())));
    put(128, Le32(5));
    // DataStart 169 is the 5-byte head plus the 164-byte record.
    put(132, Le32(169));
    put(136, Le32(static_cast<std::uint32_t>(z.size())));
    // The head is the count 1 and layout byte 0, then the record, then its stream.
    const std::string expected = Le32(1) + std::string(1, '\0') + record + z;
    EXPECT_EQ(Slurp(Path("files.1")), expected);
}

// Even with no members the 5-byte head is written: count 0 and layout byte 0.
TEST_F(Archive, EmptyListGivesFiveByteArchive) {
    Pack({});
    EXPECT_EQ(Slurp(Path("files.1")), std::string(5, '\0'));
    EXPECT_EQ(zip.FileCount(), 0);
}

TEST_F(Archive, RoundTripsAtEveryLevelWithDatesAndStats) {
    const std::string text = Text(300000), noise = RandomBytes(70000, 1);
    Spit(Path("src/text.txt"), text);
    Spit(Path("src/noise.bin"), noise);
    Spit(Path("src/empty"), "");
    SetMtime(Path("src/text.txt"), 1000000000);
    // Each level packs over the same files.1 with lzcOverwrite, so every pass starts from a fresh
    // archive.
    for (TCompressionLevel level : {colNone, colFastest, colDefault, colMax}) {
        SCOPED_TRACE(level);
        Pack({Path("src/text.txt"), Path("src/noise.bin"), Path("src/empty")}, lzcOverwrite, level);
        ASSERT_EQ(zip.FileCount(), 3);
        // Member numbering starts at 1 while the index passed to GetFileStats starts at 0.
        const TlzhFileStats s = zip.GetFileStats(0);
        EXPECT_EQ(s.FileSize, text.size());
        EXPECT_EQ(s.Header.FileNumber, 1);
        // colNone must come out larger than the input, while every real level must shrink the
        // repetitive text below a quarter of its size.
        if (level == colNone)
            EXPECT_GT(s.FileCompressed, text.size());
        else
            EXPECT_LT(s.FileCompressed, text.size() / 4);
        // Clearing out makes each level's extraction prove itself, rather than pass on files left
        // by an earlier level.
        fs::remove_all(Path("out"));
        // Members are looked up by the full source paths used when packing, yet they land in out
        // under their base names.
        Unpack({Path("src/text.txt"), Path("src/noise.bin"), Path("src/empty")});
        EXPECT_EQ(Slurp(Path("out/text.txt")), text);
        EXPECT_EQ(Slurp(Path("out/noise.bin")), noise);
        EXPECT_TRUE(fs::exists(Path("out/empty")));
        EXPECT_EQ(fs::file_size(Path("out/empty")), 0u);
        struct stat st {};
        ::stat(Path("out/text.txt").c_str(), &st);
        // The modification time stored in the record is put back on the extracted file.
        EXPECT_EQ(st.st_mtime, 1000000000);
        // A successful Extract empties the list of files to process.
        EXPECT_TRUE(zip.FilesToProcess().empty());
    }
}

TEST_F(Archive, ProgressReachesTheWholeFileAndFinishesOnce) {
    Spit(Path("src/a"), Text(200000));
    Spit(Path("src/b"), "x");
    std::vector<TlzhFileStats> events;
    zip.OnStatus = [&](TDrvnCompress&, const TlzhFileStats& s) { events.push_back(s); };
    Pack({Path("src/a"), Path("src/b")});
    ASSERT_FALSE(events.empty());
    // Every Finished event must report 100% and FileDone equal to FileSize.
    int finished = 0;
    for (const auto& e : events)
        if (e.Finished) {
            ++finished;
            EXPECT_EQ(e.FilePercent, 100);
            EXPECT_EQ(e.FileDone, e.FileSize);
        }
    // Exactly one Finished event per member: two members give two.
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(events.back().TotalPercent, 100);
    // The total done is the sum of both inputs: 200000 + 1 = 200001.
    EXPECT_EQ(events.back().TotalDone, 200001u);
    EXPECT_EQ(events.back().FileRatio, Percent(events.back().FileCompressed, 1));
    EXPECT_GE(events.back().FileRatio, 255); // a 1-byte file grows: the ratio stays within its byte

    // Cleared so that only the extraction's events are checked below.
    events.clear();
    Unpack({Path("src/a"), Path("src/b")});
    EXPECT_EQ(events.back().TotalPercent, 100);
    EXPECT_TRUE(events.back().Finished);
}

TEST_F(Archive, LookupIgnoresCaseAndMissingMemberIsNamed) {
    Spit(Path("src/Partner.db"), "data");
    Pack({Path("src/Partner.db")});
    // Lookup by key ignores case, so the upper-case spelling finds the member stored as
    // src/Partner.db.
    EXPECT_EQ(zip.IndexOfFile(Path("src/PARTNER.DB")), 0);
    Unpack({Path("src/partner.DB")});
    // The file gets the case stored in the archive, not the case of the request.
    EXPECT_EQ(Slurp(Path("out/Partner.db")), "data");
    try {
        // A name absent from the archive throws EDrvnCompress, whose message names both the
        // missing file and the archive path.
        Unpack({"nothing.txt"});
        FAIL();
    } catch (const EDrvnCompress& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Datoteka <nothing.txt> nije pronađena u arhivi <" + Path("files.1") + ">");
    }
    // With one member, index 1 is out of range and throws rather than returning empty stats.
    EXPECT_THROW(zip.GetFileStats(1), EDrvnCompress);
}

TEST_F(Archive, AppendKeepsOldBytesAndNumbersTheNewBatchFromOne) {
    Spit(Path("src/a"), Text(5000));
    Spit(Path("src/b"), Text(7000));
    Spit(Path("src/c"), "c");
    Pack({Path("src/a")});
    const std::string before = Slurp(Path("files.1"));
    Pack({Path("src/b"), Path("src/c")}, lzcOnlyAdd);
    const std::string after = Slurp(Path("files.1"));
    // The count in the head rises from 1 to 3; from byte 4 on, the old archive's bytes stay as
    // they were, and the new members follow them.
    EXPECT_EQ(after.substr(0, 4), Le32(3));
    EXPECT_EQ(after.substr(4, before.size() - 4), before.substr(4));
    // The appended batch is numbered from 1 again, so its members carry 1 and 2 even though they
    // sit at indexes 1 and 2.
    EXPECT_EQ(zip.GetFileStats(1).Header.FileNumber, 1);
    EXPECT_EQ(zip.GetFileStats(2).Header.FileNumber, 2);
    Unpack({Path("src/a"), Path("src/b"), Path("src/c")});
    EXPECT_EQ(Slurp(Path("out/c")), "c");
    EXPECT_EQ(Slurp(Path("out/b")), Text(7000));

    // With no archive present, lzcOnlyAdd has to create one.
    fs::remove(Path("new.1"));
    zip.SetCompressedFile(Path("new.1"));
    zip.SetFilesToProcess({Path("src/a")});
    zip.Compress(lzcOnlyAdd); // no archive yet: a new one
    EXPECT_EQ(zip.FileCount(), 1);
}

TEST_F(Archive, FailedOrAbortedAppendLeavesTheOldArchiveWhole) {
    Spit(Path("src/a"), Text(5000));
    Spit(Path("src/big"), Text(400000));
    Pack({Path("src/a")});
    const std::string before = Slurp(Path("files.1"));

    // a missing file is found before anything is written
    zip.SetFilesToProcess({Path("src/missing")});
    // A missing input is detected before files.1 is opened for writing; the failure also leaves
    // Abort set.
    EXPECT_THROW(zip.Compress(lzcOnlyAdd), EDrvnCompress);
    EXPECT_EQ(Slurp(Path("files.1")), before);
    EXPECT_TRUE(zip.Abort);

    bool aborted = false;
    zip.OnAborted = [&](TDrvnCompress&) { aborted = true; };
    // Raising Abort halfway through a 400000-byte member ends the append through OnAborted without
    // an exception.
    zip.OnStatus = [](TDrvnCompress& c, const TlzhFileStats& s) {
        if (s.FileDone > 100000) c.Abort = true;
    };
    zip.SetFilesToProcess({Path("src/big")});
    zip.Compress(lzcOnlyAdd);
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(zip.Abort);
    EXPECT_EQ(Slurp(Path("files.1")), before);

    // a new archive that fails leaves the old one in place too
    zip.OnStatus = [](TDrvnCompress& c, const TlzhFileStats&) { c.Abort = true; };
    zip.SetFilesToProcess({Path("src/big")});
    // An aborted lzcOverwrite must not replace files.1 with a partial archive.
    zip.Compress(lzcOverwrite);
    EXPECT_EQ(Slurp(Path("files.1")), before);
    // Only files.1 and src remain in the temp folder, so no partial or temporary archive is left
    // behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp_.Path()), fs::directory_iterator()),
              2); // files.1, src
}

TEST_F(Archive, RefusesLongKeysDuplicatesAndVolumeSetsWhenPacking) {
    // A 110-character name plus the temp prefix is longer than the 100-byte name field of a
    // record.
    const std::string longName = Path(std::string(110, 'n'));
    Spit(longName, "x");
    zip.SetCompressedFile(Path("files.1"));
    zip.SetFilesToProcess({longName});
    EXPECT_THROW(zip.Compress(lzcOverwrite), EDrvnCompress);
    // Refusal happens before the archive is created, so files.1 never exists.
    EXPECT_FALSE(fs::exists(Path("files.1")));

    Spit(Path("src/a"), "a");
    Spit(Path("src/A"), "A");
    // src/a and src/A are the same key when case is ignored, so one batch cannot hold both.
    zip.SetFilesToProcess({Path("src/a"), Path("src/A")});
    EXPECT_THROW(zip.Compress(lzcOverwrite), EDrvnCompress);
    Pack({Path("src/a")});
    zip.SetFilesToProcess({Path("src/A")});
    // The same rule holds against members already in the archive when appending.
    EXPECT_THROW(zip.Compress(lzcOnlyAdd), EDrvnCompress);

    // A volume set cannot be appended to: the copy under vol is refused even though it is a
    // one-member archive like files.1.
    zip.CopyToVolumes(Path("vol"), "files.1");
    zip.SetCompressedFile(Path("vol/files.1"));
    zip.SetFilesToProcess({Path("src/A")});
    EXPECT_THROW(zip.Compress(lzcOnlyAdd), EDrvnCompress);
}

TEST_F(Archive, ExtractionNeverLeavesTheTargetFolder) {
    Spit(Path("src/x"), "payload");
    Pack({Path("src/x")});
    std::string bytes = Slurp(Path("files.1"));
    // Rewrites the first record's name: the length byte at head+20, then the 100-byte field from
    // head+21 is cleared and filled with the new name.
    auto withName = [&](const std::string& name) {
        std::string b = bytes;
        b[5 + 20] = static_cast<char>(name.size());
        b.replace(5 + 21, 100, std::string(100, '\0'));
        b.replace(5 + 21, name.size(), name);
        Spit(Path("evil.1"), b);
        zip.SetCompressedFile(Path("evil.1"));
        // The detour through another name makes the final call a switch of path rather than a
        // repeat of the current one.
        zip.SetCompressedFile(Path("evil.1x"));
        zip.SetCompressedFile(Path("evil.1"));
    };
    // Parent steps, backslashes, absolute paths and a drive prefix are all reduced to the last
    // part, so each lands as deep/out/escape.
    for (const std::string name : {"../../escape", "..\\..\\escape", "/etc/escape", "c:escape"}) {
        SCOPED_TRACE(name);
        withName(name);
        Unpack({name}, "deep/out");
        EXPECT_EQ(Slurp(Path("deep/out/escape")), "payload");
        fs::remove(Path("deep/out/escape"));
    }
    // Names with no usable last part, such as ".." or a trailing separator, throw instead of
    // writing anything.
    for (const std::string name : {"..", "a/..", "x\\.", "dir/"}) {
        SCOPED_TRACE(name);
        withName(name);
        EXPECT_THROW(Unpack({name}, "deep/out"), EDrvnCompress);
    }
    EXPECT_FALSE(fs::exists(Path("escape")));
    EXPECT_FALSE(fs::exists(Path("deep/escape")));
    // deep/out is empty afterwards: each escape file was removed, and the refused names created
    // nothing.
    EXPECT_TRUE(fs::is_empty(Path("deep/out")));
}

TEST_F(Archive, HostileDirectoriesAreRefusedCleanly) {
    Spit(Path("src/x"), Text(3000));
    Spit(Path("src/y"), Text(2000));
    Pack({Path("src/x"), Path("src/y")});
    const std::string good = Slurp(Path("files.1"));
    const std::string corrupt =
        "Could not read the file headers for the compressed file. The Archive file could possible be corrupt";
    // A fresh TDrvnCompress each time reads the damaged bytes from scratch; FileCount is enough to
    // trigger reading the directory.
    auto expectRefused = [&](const std::string& bytes) {
        Spit(Path("bad.1"), bytes);
        TDrvnCompress z;
        z.SetCompressedFile(Path("bad.1"));
        try {
            z.FileCount();
            ADD_FAILURE() << "accepted";
        } catch (const EDrvnCompress& e) {
            EXPECT_EQ(std::string(e.what()), corrupt);
        }
    };
    expectRefused(good.substr(0, 3));                 // no head
    expectRefused(Le32(1000) + good.substr(4));       // more records than the file can hold
    expectRefused(Le32(0xFFFFFFFF) + good.substr(4)); // negative count
    expectRefused(good.substr(0, good.size() - 10));  // data cut off
    std::string b = good;
    b.replace(5 + 124, 4, Le32(0x7FFFFFF0)); // next record far outside the file
    expectRefused(b);
    b = good;
    b.replace(5 + 132, 4, Le32(0x7FFFFF00)); // data outside the file
    expectRefused(b);
    b = good;
    b[4] = 7; // unknown layout
    expectRefused(b);

    // over-long length bytes are clamped to their fields
    b = good;
    b[5 + 20] = static_cast<char>(250);
    b[5 + 141] = static_cast<char>(250);
    Spit(Path("long.1"), b);
    TDrvnCompress z;
    z.SetCompressedFile(Path("long.1"));
    ASSERT_EQ(z.FileCount(), 2);
    // The name field holds at most 100 bytes and the version field 20, so a length byte of 250 is
    // cut down to these limits instead of reading into the next fields.
    EXPECT_EQ(z.GetFileStats(0).FileName.size(), 100u);
    EXPECT_EQ(z.GetFileStats(0).Header.FileVersion.size(), 20u);
}

TEST_F(Archive, DamagedStreamsFailWithoutTouchingTheOldTarget) {
    Spit(Path("src/x"), Text(100000));
    Pack({Path("src/x")});
    const std::string good = Slurp(Path("files.1"));
    // A file already at the target must survive every failed extraction below.
    Spit(Path("out/x"), "the user's file");

    std::string flipped = good;
    // Flips one byte 200 bytes into the first stream, which starts at 5+164, so the directory
    // still reads and only decompression fails.
    flipped[5 + 164 + 200] = static_cast<char>(flipped[5 + 164 + 200] ^ 0x55);
    Spit(Path("flip.1"), flipped);
    zip.SetCompressedFile(Path("flip.1"));
    EXPECT_THROW(Unpack({Path("src/x")}), EDrvnCompress);
    EXPECT_EQ(Slurp(Path("out/x")), "the user's file");

    // a record that claims less data than the stream needs: the stream ends early
    std::string cut = good;
    // Stream length: the whole file minus the 169 bytes of head and record.
    const std::uint32_t size = static_cast<std::uint32_t>(good.size() - 169);
    cut.replace(5 + 136, 4, Le32(size - 20));
    // The end position is moved with the size, 169 + (size-20) - 1, so the record stays consistent
    // and only the shortened stream is wrong.
    cut.replace(5 + 16, 4, Le32(169 + size - 21));
    Spit(Path("cut.1"), cut);
    zip.SetCompressedFile(Path("cut.1"));
    EXPECT_THROW(Unpack({Path("src/x")}), EDrvnCompress);
    EXPECT_EQ(Slurp(Path("out/x")), "the user's file");

    // a record whose size disagrees with the stream
    std::string wrongSize = good;
    // Uncompressed size 99999 against a real 100000 bytes produces the size-mismatch error naming
    // the member.
    wrongSize.replace(5 + 128, 4, Le32(99999));
    Spit(Path("size.1"), wrongSize);
    zip.SetCompressedFile(Path("size.1"));
    try {
        Unpack({Path("src/x")});
        FAIL();
    } catch (const EDrvnCompress& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Veličina dekomresiranih datoteka ne odgovara stvarnoj veličini.  Datoteka " +
                      Path("src/x"));
    }
    EXPECT_EQ(Slurp(Path("out/x")), "the user's file");
    // out still holds just x, so no partial output file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("out")), fs::directory_iterator()), 1);
    // ExtractName is cleared even when extraction throws.
    EXPECT_TRUE(zip.ExtractName.empty());
}

TEST_F(Archive, OverwriteRulesDecideAndNeverSkippedFilesStillFinish) {
    Spit(Path("src/x"), "new");
    SetMtime(Path("src/x"), 2000000000);
    Pack({Path("src/x")});
    Spit(Path("out/x"), "old");
    SetMtime(Path("out/x"), 1000000000);

    std::vector<TlzhFileStats> events;
    zip.OnStatus = [&](TDrvnCompress&, const TlzhFileStats& s) { events.push_back(s); };
    int replaced = 0;
    zip.OnReplace = [&](TDrvnCompress&, const TlzhFileStats&) { ++replaced; };
    // owNever keeps the old file, yet the member still reports one Finished status event.
    zip.Overwrite = owNever;
    Unpack({Path("src/x")});
    EXPECT_EQ(Slurp(Path("out/x")), "old");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].Finished);

    // owDate replaces the file because the archived mtime, 2000000000, is newer than the target's,
    // 1000000000; OnReplace runs once.
    zip.Overwrite = owDate;
    Unpack({Path("src/x")});
    EXPECT_EQ(Slurp(Path("out/x")), "new");
    EXPECT_EQ(replaced, 1);
    Unpack({Path("src/x")}); // same date now: kept
    EXPECT_EQ(replaced, 1);
}

TEST_F(Archive, ProgramsGetTheExecutableBitOthersDoNot) {
    // The literal is split after \x7F because a hex escape would otherwise also swallow the E that
    // follows; the explicit length 7 keeps all bytes of the header.
    Spit(Path("src/prog"), std::string("\x7F"
                                       "ELF\x02\x01\x01",
                                       7) +
                               RandomBytes(100, 2));
    Spit(Path("src/script"), "#!/bin/sh\necho hi\n");
    Spit(Path("src/data"), "plain");
    Pack({Path("src/prog"), Path("src/script"), Path("src/data")});
    Unpack({Path("src/prog"), Path("src/script"), Path("src/data")});
    // umask can only be read by setting it, so it is set to 022 and at once restored to the
    // returned value.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    auto mode = [](const std::string& f) {
        struct stat st {};
        ::stat(f.c_str(), &st);
        return st.st_mode & 0777;
    };
    // The ELF file and the #! script get 0755 and plain data gets 0644, each reduced by the
    // current umask.
    EXPECT_EQ(mode(Path("out/prog")), 0755u & ~mask);
    EXPECT_EQ(mode(Path("out/script")), 0755u & ~mask);
    EXPECT_EQ(mode(Path("out/data")), 0644u & ~mask);
}

TEST_F(Archive, ExtractNameRenamesOneMemberAndIsClearedAfterwards) {
    Spit(Path("src/plom.ini"), "[podaci]");
    Pack({Path("src/plom.ini")});
    // ExtractName applies to this one extraction only and is emptied afterwards.
    zip.ExtractName = "PLOM.INI";
    Unpack({Path("src/plom.ini")});
    EXPECT_EQ(Slurp(Path("out/PLOM.INI")), "[podaci]");
    EXPECT_TRUE(zip.ExtractName.empty());
}

TEST_F(Archive, VolumeSetsSplitAtTheCapacityAndExtractWhole) {
    std::vector<std::string> names;
    std::map<std::string, std::string> content;
    for (int i = 0; i < 4; ++i) {
        const std::string name = Path("src/f" + std::to_string(i));
        content[name] =
            RandomBytes(30000 + 1000 * static_cast<std::size_t>(i), 10 + static_cast<unsigned>(i));
        Spit(name, content[name]);
        names.push_back(name);
    }
    Pack(names, lzcOverwrite, colNone);
    const auto archiveSize = fs::file_size(Path("files.1"));

    std::vector<int> asked;
    // Each volume holds at most 50000 bytes; OnNewDisk is asked for every volume after the first.
    zip.VolumeCapacity = 50000;
    // The handler records the disk number and hands back a folder diskN, creating it.
    zip.OnNewDisk = [&](TDrvnCompress&, int disk, std::string& path) {
        asked.push_back(disk);
        path = Path("disk" + std::to_string(disk));
        fs::create_directories(path);
    };
    fs::create_directories(Path("disk1"));
    zip.CopyToVolumes(Path("disk1"), "files.1");
    // Volume 1 goes to disk1 directly, so only disks 2 and 3 are asked for.
    EXPECT_EQ(asked, (std::vector<int>{2, 3}));
    EXPECT_EQ(fs::file_size(Path("disk1/files.1")), 50000u);
    EXPECT_EQ(fs::file_size(Path("disk2/files.2")), 50000u);
    // The +3*164 and -3*164 cancel, so the check is that the three volumes together hold exactly
    // as many bytes as the single archive.
    EXPECT_EQ(fs::file_size(Path("disk1/files.1")) + fs::file_size(Path("disk2/files.2")) +
                  fs::file_size(Path("disk3/files.3")),
              archiveSize + 3 * 164 - 3 * 164); // the same records and streams, regrouped

    // the directory sits on volume 1 and names both volumes of a member that crosses
    TDrvnCompress set;
    set.SetCompressedFile(Path("disk1/files.1"));
    ASSERT_EQ(set.FileCount(), 4);
    EXPECT_EQ(set.GetFileStats(0).Header.StartVolume, 1);
    EXPECT_EQ(set.GetFileStats(1).Header.StartVolume, 1);
    EXPECT_EQ(set.GetFileStats(1).Header.EndVolume, 2);
    // Layout byte 1 in the head marks a volume set, where a plain archive has 0.
    EXPECT_EQ(Slurp(Path("disk1/files.1")).substr(4, 1), std::string(1, '\1'));

    asked.clear();
    // Extraction asks for later volumes through its own OnNewDisk; the folders already exist here.
    set.OnNewDisk = [&](TDrvnCompress&, int disk, std::string& path) {
        asked.push_back(disk);
        path = Path("disk" + std::to_string(disk));
    };
    set.ExtractDirectory = Path("out");
    set.SetFilesToProcess(names);
    set.Extract();
    for (const auto& n : names)
        EXPECT_EQ(Slurp(Path("out/" + fs::path(n).filename().string())), content[n]);
    EXPECT_FALSE(asked.empty());
}

TEST_F(Archive, VolumesWithoutAHandlerOrRoomFailAndLeaveNothing) {
    Spit(Path("src/a"), RandomBytes(20000, 3));
    Pack({Path("src/a")}, lzcOverwrite, colNone);
    zip.VolumeCapacity = 8000;
    // Without an OnNewDisk handler, the volume that would follow volume 1 cannot be made, and the
    // partial first volume is removed.
    try {
        zip.CopyToVolumes(Path("v"), "files.1");
        FAIL();
    } catch (const EDrvnCompress& e) {
        EXPECT_EQ(
            std::string(e.what()),
            "There was no event handler for the OnNewDisk event, therefore no new disk could be inserted");
    }
    EXPECT_FALSE(fs::exists(Path("v/files.1")));
    zip.VolumeCapacity = 100; // not even the directory fits
    zip.OnNewDisk = [](TDrvnCompress&, int, std::string&) {};
    fs::create_directories(Path("v"));
    EXPECT_THROW(zip.CopyToVolumes(Path("v"), "files.1"), EDrvnCompress);
    // When not even the directory fits, nothing is left in v.
    EXPECT_TRUE(fs::is_empty(Path("v")));
}

TEST_F(Archive, EmbeddedArchiveIsReadAtItsOffset) {
    Spit(Path("src/a"), "embedded member");
    Pack({Path("src/a")});
    // The archive follows a 20-character prefix and is followed by 56 trailer bytes, so it must be
    // read from offset 20 and the trailer must not disturb it.
    Spit(Path("setup"), "LOADER PROGRAM BYTES" + Slurp(Path("files.1")) + std::string(56, 'T'));
    TDrvnCompress z;
    z.SetCompressedFile(Path("setup"));
    EXPECT_THROW(z.FileCount(), EDrvnCompress); // the loader's bytes are no archive head
    z.SetOffset(20);                            // a new base drops what was read before
    EXPECT_EQ(z.FileCount(), 1);
    z.ExtractDirectory = Path("out");
    z.SetFilesToProcess({Path("src/a")});
    z.Extract();
    EXPECT_EQ(Slurp(Path("out/a")), "embedded member");
}

// A disk with room for so many bytes more: a write comes short there and the next one fails with ENOSPC,
// as the kernel does, until room is made.
class SmallDisk : public base::FileSystem {
public:
    // room is the number of bytes still writable; SIZE_MAX means no limit.
    explicit SmallDisk(std::size_t room) : room_(room) {}
    void MakeRoom() { room_ = SIZE_MAX; }
    // Each write is capped at the remaining room, so the write that reaches the limit returns
    // short; once room is 0, the next write fails with ENOSPC. SIZE_MAX is never decremented.
    ssize_t Write(int fd, const void* data, size_t len) override {
        if (room_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t n = FileSystem::Write(fd, data, std::min(len, room_));
        if (n > 0 && room_ != SIZE_MAX) room_ -= static_cast<std::size_t>(n);
        return n;
    }

private:
    std::size_t room_;
};

// A file-size limit: the write that reaches it comes short, the next one fails with EFBIG.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored so that passing the limit gives EFBIG instead of killing the process. The
    // soft limit cannot exceed the hard limit, hence the min.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit r = old_;
        r.rlim_cur = std::min(bytes, old_.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &r);
    }
    // Restores the old limit and the old SIGXFSZ handler when the scope ends, including on a
    // throw.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    struct rlimit old_ {};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(Archive, ShortWritesFailUnlessTheFullDiskHandlerMadeRoom) {
    const std::string data = RandomBytes(200000, 5);
    Spit(Path("src/a"), data);
    Pack({Path("src/a")}, lzcOverwrite, colNone);
    Spit(Path("out/a"), "old");
    {
        // 100000 bytes of room is half the 200000-byte stored member, so extraction runs out
        // partway.
        SmallDisk disk(100000);
        base::ScopedFileSystem scope(disk);
        try {
            Unpack({Path("src/a")});
            FAIL();
        } catch (const EdcDiskFull& e) {
            // said where, and how much more it needs there
            const std::string said = e.what();
            EXPECT_EQ(said.rfind("Disk je pun: u mapi " + Path("out") + " nedostaje još ", 0), 0u) << said;
            // The offset 5 skips "još " in UTF-8, where š takes two bytes, landing on the number
            // that follows.
            const std::size_t number = said.find("još ") + 5;
            EXPECT_GT(std::atoll(said.c_str() + number), 0) << said;
            EXPECT_LE(std::atoll(said.c_str() + number), 200000) << said;
        }
    }
    EXPECT_EQ(Slurp(Path("out/a")), "old");

    int calls = 0;
    {
        SmallDisk disk(100000);
        base::ScopedFileSystem scope(disk);
        // The handler is asked once, makes room, and extraction resumes and completes.
        zip.OnFullDisk = [&](TDrvnCompress&) {
            ++calls;
            disk.MakeRoom();
        };
        Unpack({Path("src/a")});
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Slurp(Path("out/a")), data);

    // a file-size limit is no full disk: the handler is not asked, and the limit is what is told
    Spit(Path("out/a"), "old");
    calls = 0;
    zip.OnFullDisk = [&](TDrvnCompress&) { ++calls; };
    try {
        // The limit lives inside the try, so it is lifted before the catch runs; EFBIG is reported
        // as a write error naming the size limit, not as EdcDiskFull.
        FileSizeLimit limit(100000);
        Unpack({Path("src/a")});
        FAIL();
    } catch (const EDrvnCompress& e) {
        const std::string said = e.what();
        EXPECT_EQ(dynamic_cast<const EdcDiskFull*>(&e), nullptr) << said;
        EXPECT_EQ(said.rfind("Ne mogu zapisati u mapu " + Path("out") + ": ", 0), 0u) << said;
        EXPECT_NE(said.find("ograničenje veličine datoteke"), std::string::npos) << said;
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Slurp(Path("out/a")), "old");

    bool aborted = false;
    // Setting Abort from the full-disk handler ends the extraction through OnAborted and leaves no
    // file in out.
    zip.OnFullDisk = [](TDrvnCompress& c) { c.Abort = true; };
    zip.OnAborted = [&](TDrvnCompress&) { aborted = true; };
    fs::remove(Path("out/a"));
    {
        SmallDisk disk(100000);
        base::ScopedFileSystem scope(disk);
        Unpack({Path("src/a")});
    }
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(fs::exists(Path("out/a")));
    EXPECT_TRUE(fs::is_empty(Path("out")));
}

TEST_F(Archive, SingleFileCopyHonoursOverwriteAndAbort) {
    Spit(Path("src/a"), Text(50000));
    SetMtime(Path("src/a"), 1500000000);
    // The copy keeps the source's modification time.
    zip.CopySingleFile(Path("src/a"), Path("dst/a"));
    EXPECT_EQ(Slurp(Path("dst/a")), Text(50000));
    struct stat st {};
    ::stat(Path("dst/a").c_str(), &st);
    EXPECT_EQ(st.st_mtime, 1500000000);

    Spit(Path("dst/b"), "keep me");
    zip.Overwrite = owNever;
    zip.CopySingleFile(Path("src/a"), Path("dst/b"));
    EXPECT_EQ(Slurp(Path("dst/b")), "keep me");

    zip.Overwrite = owAlways;
    // Aborting after 16384 bytes leaves dst/b as it was, and dst holds only a and b with no
    // leftover temporary.
    zip.OnStatus = [](TDrvnCompress& c, const TlzhFileStats& s) {
        if (s.FileDone >= 16384) c.Abort = true;
    };
    zip.CopySingleFile(Path("src/a"), Path("dst/b"));
    EXPECT_TRUE(zip.Abort);
    EXPECT_EQ(Slurp(Path("dst/b")), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("dst")), fs::directory_iterator()), 2);
}

namespace {

// ru_maxrss is the peak resident size, in kilobytes on Linux; a later minus an earlier value is
// how far the peak grew.
long MaxRssKb() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A large file written block by block: text with a changing counter, so deflate has real work.
std::string BlockOf(std::size_t index, std::size_t size) {
    std::string b = Text(size);
    // A mark that changes with the block index, so no two blocks are identical.
    const std::string mark = std::to_string(index * 2654435761u);
    // The mark is written every 4093 bytes, as long as it fits before the end of the block.
    for (std::size_t at = 0; at + mark.size() < b.size(); at += 4093)
        b.replace(at, mark.size(), mark);
    return b;
}

} // namespace

TEST_F(Archive, LargeMembersAreStreamedNotHeldInMemory) {
    // 110 blocks of 1 MiB, so holding the member in memory would exceed the 48 MiB bound below by
    // far.
    constexpr std::size_t block = 1 << 20, blocks = 110; // 110 MiB
    {
        std::ofstream out(Path("big.dat"), std::ios::binary);
        for (std::size_t i = 0; i < blocks; ++i)
            out << BlockOf(i, block);
    }
    const long before = MaxRssKb();
    Pack({Path("big.dat")}, lzcOverwrite, colFastest);
    EXPECT_LT(fs::file_size(Path("files.1")), blocks * block / 2);
    Unpack({Path("big.dat")});
    // 48*1024 KB is 48 MiB of peak growth across packing and extraction, less than half of the
    // member.
    EXPECT_LT(MaxRssKb() - before, 48 * 1024) << "the member went through memory whole";

    ASSERT_EQ(fs::file_size(Path("out/big.dat")), blocks * block);
    std::ifstream in(Path("out/big.dat"), std::ios::binary);
    std::string got(block, '\0');
    // Reading back block by block compares the whole output without loading it in one piece.
    for (std::size_t i = 0; i < blocks; ++i) {
        in.read(got.data(), static_cast<std::streamsize>(block));
        ASSERT_EQ(got, BlockOf(i, block)) << "block " << i;
    }
}

TEST_F(Archive, AnyVolumeNamesTheSetAndMissingVolumesAreReported) {
    Spit(Path("src/a"), RandomBytes(30000, 7));
    Spit(Path("src/b"), RandomBytes(30000, 8));
    Pack({Path("src/a"), Path("src/b")}, lzcOverwrite, colNone);
    // Two stored 30000-byte members with a 25000-byte capacity need three volumes.
    zip.VolumeCapacity = 25000;
    zip.OnNewDisk = [](TDrvnCompress&, int, std::string&) {}; // the same folder for every volume
    zip.CopyToVolumes(Path("set"), "files.1");
    ASSERT_TRUE(fs::exists(Path("set/files.3")));

    TDrvnCompress set;
    // Opening the set through volume 2 still finds both members.
    set.SetCompressedFile(Path("set/files.2"));
    EXPECT_EQ(set.FileCount(), 2);
    set.ExtractDirectory = Path("out");
    set.SetFilesToProcess({Path("src/b")});
    set.Extract();
    EXPECT_EQ(Slurp(Path("out/b")), Slurp(Path("src/b")));

    // records of a volume set that cannot be right are refused with the directory
    const std::string first = Slurp(Path("set/files.1"));
    for (const auto& [at, byte] :
         std::vector<std::pair<std::size_t, char>>{{5 + 140, 3},     // starts after its end
                                                   {5 + 132, 10}}) { // inside the directory
        std::string bad = first;
        bad[at] = byte;
        // For the 132 entry the single byte is overwritten with a full Le32(10), a DataStart
        // inside the directory.
        if (at == 5 + 132) bad.replace(at, 4, Le32(10));
        Spit(Path("badset/files.1"), bad);
        TDrvnCompress z;
        z.SetCompressedFile(Path("badset/files.1"));
        EXPECT_THROW(z.FileCount(), EDrvnCompress) << at;
    }

    fs::remove(Path("set/files.3"));
    set.SetFilesToProcess({Path("src/b")});
    try {
        set.Extract();
        FAIL();
    } catch (const EDrvnCompress& e) {
        // Without a handler, a missing volume 3 is reported by its number.
        EXPECT_EQ(std::string(e.what()), "Ne mogu na disku otvoriti pravilnu datoteku 3");
    }
    int asked = 0;
    set.OnNewDisk = [&](TDrvnCompress&, int disk, std::string&) { asked += disk; };
    set.SetFilesToProcess({Path("src/b")});
    EXPECT_THROW(set.Extract(), EDrvnCompress);
    EXPECT_EQ(asked, 4 * 3); // four tries for disk 3, then the error
}

TEST_F(Archive, AbortsAndSilentCancelsEndOperationsAsDescribed) {
    Spit(Path("src/a"), RandomBytes(40000, 9));
    Spit(Path("src/b"), "b");
    Pack({Path("src/a"), Path("src/b")}, lzcOverwrite, colNone);

    // a silent cancel from a handler ends Extract quietly
    zip.OnBeforeExtracting = [](TDrvnCompress&, const TlzhFileStats& s) {
        if (s.FileName.ends_with("b")) throw base::Abort();
    };
    Unpack({Path("src/a"), Path("src/b")});
    EXPECT_TRUE(fs::exists(Path("out/a")));
    EXPECT_FALSE(fs::exists(Path("out/b")));
    EXPECT_TRUE(zip.FilesToProcess().empty());
    zip.OnBeforeExtracting = nullptr;

    // CopyToVolumes stopped by the user: OnAborted, Abort stays set, no volume is left behind
    int abortedCalls = 0;
    zip.OnAborted = [&](TDrvnCompress&) { ++abortedCalls; };
    // Abort raised after 10000 bytes calls OnAborted once, keeps Abort set and removes every
    // volume written so far.
    zip.OnStatus = [](TDrvnCompress& c, const TlzhFileStats& s) {
        if (s.TotalDone > 10000) c.Abort = true;
    };
    zip.VolumeCapacity = 30000;
    zip.OnNewDisk = [](TDrvnCompress&, int, std::string&) {};
    zip.CopyToVolumes(Path("vol"), "files.1");
    EXPECT_EQ(abortedCalls, 1);
    EXPECT_TRUE(zip.Abort);
    EXPECT_TRUE(fs::is_empty(Path("vol")));

    // while a silent cancel passes through CopyToVolumes
    zip.OnStatus = [](TDrvnCompress&, const TlzhFileStats&) { throw base::Abort(); };
    EXPECT_THROW(zip.CopyToVolumes(Path("vol"), "files.1"), base::Abort);
    EXPECT_TRUE(fs::is_empty(Path("vol")));
    zip.OnStatus = nullptr;
    try {
        // With two members, index 2 is out of range and the message names that index.
        zip.GetFileStats(2);
        FAIL();
    } catch (const EDrvnCompress& e) {
        EXPECT_STREQ(e.what(), "Pokušavam uzeti 2 datoteku. Ta datoteka nije definirana");
    }
}

TEST_F(Archive, RandomDamageIsAlwaysACleanError) {
    Spit(Path("src/a"), Text(3000));
    Spit(Path("src/b"), RandomBytes(500, 11));
    Pack({Path("src/a"), Path("src/b")});
    const std::string good = Slurp(Path("files.1"));
    std::mt19937 gen(1234);
    int refused = 0;
    for (int round = 0; round < 100; ++round) {
        std::string bad = good;
        const int flips = 1 + static_cast<int>(gen() % 4);
        for (int f = 0; f < flips; ++f) {
            // mostly the directory, sometimes the streams
            const std::size_t at = gen() % 3 ? gen() % (5 + 2 * 164) : gen() % bad.size();
            bad[at] = static_cast<char>(gen());
        }
        // One round in eight also truncates the file to a random length.
        if (gen() % 8 == 0) bad.resize(gen() % bad.size());
        Spit(Path("bad.1"), bad);
        fs::remove_all(Path("fuzz"));
        fs::create_directories(Path("fuzz"));
        TDrvnCompress z;
        z.SetCompressedFile(Path("bad.1"));
        z.ExtractDirectory = Path("fuzz/out");
        try {
            std::vector<std::string> names;
            // Names come from the damaged directory itself, so odd names reach Extract too.
            for (int i = 0; i < z.FileCount(); ++i)
                names.push_back(z.GetFileStats(i).FileName);
            z.SetFilesToProcess(names);
            z.Extract();
        } catch (const EDrvnCompress&) {
            ++refused;
        }
        // whatever happened, nothing landed outside the target folder
        for (const auto& e : fs::recursive_directory_iterator(Path("fuzz"))) {
            if (e.is_regular_file()) {
                EXPECT_EQ(e.path().parent_path(), fs::path(Path("fuzz/out")));
            }
        }
    }
    // More than half of the 100 rounds must be refused.
    EXPECT_GT(refused, 50);
}

TEST_F(Archive, AddingEventsSeeEachRecordBeforeAndAfterItsData) {
    Spit(Path("src/a"), Text(1000));
    Spit(Path("src/b"), Text(2000));
    std::vector<TFileHeader> before, after;
    zip.OnBeforeAdding = [&](TDrvnCompress&, const TlzhFileStats& s) { before.push_back(s.Header); };
    zip.OnAfterAdding = [&](TDrvnCompress&, const TlzhFileStats& s) { after.push_back(s.Header); };
    // Entries that are empty or only spaces are dropped, leaving two files.
    zip.SetFilesToProcess({"  ", Path("src/a"), "", Path("src/b")});
    EXPECT_EQ(zip.FilesToProcess().size(), 2u); // blank entries are dropped
    zip.SetCompressedFile(Path("files.1"));
    zip.Compress(lzcOverwrite);
    ASSERT_EQ(before.size(), 2u);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(before[1].FileNumber, 2);
    // OnBeforeAdding sees the record before its stream exists, so CompressedSize is still 0.
    EXPECT_EQ(before[0].CompressedSize, 0u);
    EXPECT_EQ(after[0].DataStart, 5u + 164u);
    // Records and streams alternate: the second record starts at the first's NextHeader and its
    // data 164 bytes later.
    EXPECT_EQ(after[1].DataStart, after[0].NextHeader + 164u);
    EXPECT_EQ(after[1].NextHeader, fs::file_size(Path("files.1")));
    // The record reported after adding encodes to the same bytes as the record read back from the
    // archive.
    EXPECT_EQ(zip.GetFileStats(1).Header.Encode(),
              after[1].Encode()); // what was reported is what was written
}

TEST_F(Archive, HostileNamesSizesAndNonFilesAreRefusedWithoutWritingOrWaiting) {
    Spit(Path("src/x"), "payload");
    Pack({Path("src/x")});
    const std::string good = Slurp(Path("files.1"));
    // control bytes in a member name never become a file name
    for (const std::string& name :
         {std::string("a\nb"), std::string("tab\tname"), std::string("del\x7F"), std::string("esc\x1B[2J")}) {
        SCOPED_TRACE(name);
        std::string b = good;
        // Only the name's own bytes are replaced; anything past the new length byte is ignored.
        b[5 + 20] = static_cast<char>(name.size());
        b.replace(5 + 21, name.size(), name);
        Spit(Path("evil.1"), b);
        zip.SetCompressedFile(Path("evil.1"));
        EXPECT_THROW(Unpack({name}, "ctl"), EDrvnCompress);
        zip.SetCompressedFile(Path("files.1"));
    }
    // ctl is either absent or empty, so no file was created under a control-character name.
    EXPECT_FALSE(fs::exists(Path("ctl")) && !fs::is_empty(Path("ctl")));
    // a size the packer never writes (over 2 GiB) is a damaged archive, found before any byte is written
    std::string b = good;
    // 0xC0000000 is over 2 GiB, more than the packer ever writes, so the directory is refused as
    // damaged.
    b.replace(5 + 128, 4, Le32(0xC0000000u));
    Spit(Path("huge.1"), b);
    TDrvnCompress z;
    z.SetCompressedFile(Path("huge.1"));
    EXPECT_THROW(z.FileCount(), EDrvnCompress);
    // a FIFO at the target cannot be compared: every comparing rule fails at once instead of waiting
    fs::create_directories(Path("fifo"));
    // A FIFO at the target cannot be opened for comparison without blocking, so each comparing
    // rule must fail at once.
    ASSERT_EQ(::mkfifo(Path("fifo/x").c_str(), 0600), 0);
    ::alarm(20); // a hang ends the test program instead of the test run
    for (TOverwriteType mode : {owVersion, owDate, owVersionDate}) {
        zip.Overwrite = mode;
        EXPECT_THROW(Unpack({Path("src/x")}, "fifo"), EDrvnCompress) << mode;
    }
    // owNever skips the member without opening the target, so the FIFO stays in place.
    zip.Overwrite = owNever;
    Unpack({Path("src/x")}, "fifo");
    EXPECT_TRUE(fs::is_fifo(Path("fifo/x")));
    ::alarm(0);
}

TEST_F(Archive, LeftoversOfKilledExtractionsAreRemovedOnTheNextRun) {
    Spit(Path("src/x"), Text(5000));
    Pack({Path("src/x")});
    // a killed process's part file, a live process's part file, and an unrelated dot file
    const pid_t dead = [] {
        const pid_t p = ::fork();
        if (p == 0) ::_exit(0);
        ::waitpid(p, nullptr, 0);
        return p;
    }();
    // A part file named after the dead pid must be removed; the one for pid 1 and the unrelated
    // .keep must stay.
    Spit(Path("out2/.lumeno-part-" + std::to_string(dead) + "-aB3dE9"), "half");
    Spit(Path("out2/.lumeno-part-1-xYz123"), "init's"); // pid 1 always lives
    Spit(Path("out2/.keep"), "mine");
    // base's temporaries: one nobody wrote to for two hours, one being written now
    Spit(Path("out2/.x.k3j9a0zq.tmp"), "old");
    // A temporary untouched for 7200 seconds is removed, while the fresh one is kept.
    SetMtime(Path("out2/.x.k3j9a0zq.tmp"), ::time(nullptr) - 7200);
    Spit(Path("out2/.y.abcdefgh.tmp"), "fresh");
    Unpack({Path("src/x")}, "out2");
    EXPECT_FALSE(fs::exists(Path("out2/.x.k3j9a0zq.tmp")));
    EXPECT_TRUE(fs::exists(Path("out2/.y.abcdefgh.tmp")));
    EXPECT_EQ(Slurp(Path("out2/x")), Text(5000));
    EXPECT_FALSE(fs::exists(Path("out2/.lumeno-part-" + std::to_string(dead) + "-aB3dE9")));
    EXPECT_TRUE(fs::exists(Path("out2/.lumeno-part-1-xYz123")));
    EXPECT_TRUE(fs::exists(Path("out2/.keep")));
}

TEST_F(Archive, NameIndexAndTotalsFollowEveryChangeOfTheDirectory) {
    std::vector<std::string> files;
    for (int i = 0; i < 300; ++i) {
        // Upper-case .TXT names, so the lookups below exercise case folding.
        files.push_back("src/f" + std::to_string(i) + ".TXT");
        Spit(Path(files.back()), Text(static_cast<std::size_t>(10 + i)));
    }
    // From here on the relative names resolve inside the temp folder.
    EnterTemp();
    zip.SetCompressedFile(Path("files.1"));
    // 200 members are packed, then 100 appended, so the index and totals must follow both steps.
    zip.SetFilesToProcess({files.begin(), files.begin() + 200});
    zip.Compress(lzcOverwrite);
    zip.SetFilesToProcess({files.begin() + 200, files.end()});
    zip.Compress(lzcOnlyAdd);
    ASSERT_EQ(zip.FileCount(), 300);
    // Sum of 10..309: 300*10 + (0+...+299) = 3000 + 44850 = 47850.
    std::uint64_t total = 0;
    for (int i = 0; i < 300; ++i)
        total += static_cast<std::uint64_t>(10 + i);
    // TotalSize in a member's stats is the size of all members, not a running sum up to that
    // member.
    EXPECT_EQ(zip.GetFileStats(299).TotalSize, total);
    EXPECT_EQ(zip.IndexOfFile("SRC/F250.txt"), 250);
    // Anything from a ';' on is ignored by the lookup.
    EXPECT_EQ(zip.IndexOfFile("src/f250.txt;extra"), 250);
    EXPECT_EQ(zip.IndexOfFile("src/f300.txt"), -1);
    // a case-only duplicate of an archived key is refused on append
    Spit(Path("SRC/F7.txt"), "x");
    zip.SetFilesToProcess({"SRC/F7.txt"});
    EXPECT_THROW(zip.Compress(lzcOnlyAdd), EDrvnCompress);
    // a writable record renamed in memory is found under its new name, totals follow its size
    TFileHeaders h = zip.Headers();
    // After the rename the entry is found only under its new name, and TotalSize grows by the 1000
    // added bytes.
    h.GetFileHeaders(5).SourceName = "renamed";
    h.GetFileHeaders(5).FileSize += 1000;
    EXPECT_EQ(h.IndexOfEntry("RENAMED"), 5);
    EXPECT_EQ(h.IndexOfEntry("src/f5.txt"), -1);
    EXPECT_EQ(h.TotalSize(), total + 1000);
}
