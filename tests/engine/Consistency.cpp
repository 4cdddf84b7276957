/*
 * Checks that a table's files agree with each other and with the engine, returning "" when they do
 * and a short description of the first problem otherwise. The table is first opened and walked
 * with a cursor, so any interrupted write is replayed before the raw bytes are examined. The .DB
 * header then fixes the block size, block count and key width. The data block chain is walked from
 * its first block, collecting each block's number, row count and first key. For a keyed table, the
 * .PX tree is walked down from its root, and its level-1 entries must name those same blocks in
 * the same order.
 */
#include "Consistency.h"

#include "base/Files.h"
#include "engine/codec/Bytes.h"
#include "engine/codec/DbHeader.h"
#include "engine/Engine.h"
#include "tests/support/TempFolder.h"

#include <cstring>
#include <functional>
#include <vector>

namespace enginetest {

using namespace engine;
using namespace engine::codec;

std::string CheckConsistency(const std::filesystem::path& folder, const std::string& table) {
    // Opening replays a write that a kill interrupted; then the files themselves must agree.
    try {
        auto t = Table::Open(folder, table, OpenMode::Shared);
        auto c = t->OpenCursor();
        std::int64_t n = 0;
        for (c->First(); c->OnRow(); c->Next()) {
            c->Read();
            ++n;
        }
        // The rows the cursor visits must equal the count the table reports.
        if (n != t->RecordCount()) return "cursor walk count";
    } catch (const std::exception& e) {
        return std::string("open: ") + e.what();
    }
    std::string db = testsupport::ReadFile(folder / table);
    DbHeader h;
    try {
        h = ParseDbHeader(db, db.size(), table);
    } catch (const std::exception& e) {
        return std::string("header: ") + e.what();
    }
    const std::size_t bs = h.BlockSize();
    // For example, a 2048-byte header with three 2048-byte blocks gives 8192 bytes.
    const std::size_t whole = h.HeaderSize + h.FileBlocks * bs;
    // A file another program left ending inside its last block, after the last row that block counts.
    if (h.FileBlocks > 0 && db.size() < whole && db.size() >= whole - bs + 6) {
        const auto* last = reinterpret_cast<const unsigned char*>(db.data()) + whole - bs;
        // Bytes 4-5 of a block hold the offset of its last record as a signed little-endian value;
        // a negative value marks an empty block.
        const auto more = static_cast<std::int16_t>(last[4] | last[5] << 8);
        // The file is zero-padded only if every record the block counts fits: with RecordSize 30
        // and more 60, three records end 6 + 60 + 30 = 96 bytes into the block.
        if (more < 0 || whole - bs + 6 + h.RecordSize + static_cast<std::size_t>(more) <= db.size())
            db.resize(whole, '\0');
    }
    if (db.size() != whole) return "file size does not match the block count";
    int keyBytes = 0;
    // The key is the run of the first KeyFields fields, so its width is the sum of their byte
    // widths.
    for (int i = 0; i < h.KeyFields; ++i)
        keyBytes += h.Fields[i].Bytes;
    struct Block {
        int Number;
        int Count;
        std::string FirstKey;
    };
    std::vector<Block> chain;
    // Blocks are numbered from 1, so the vector has one slot more than the block count.
    std::vector<bool> seen(h.FileBlocks + 1u);
    std::string prevKey;
    std::uint32_t total = 0;
    int prev = 0;
    for (int b = h.FirstBlock; b != 0;) {
        // A block number past the count, or one already visited, would make the walk leave the
        // file or loop.
        if (b > h.FileBlocks || seen[b]) return "bad chain";
        seen[b] = true;
        const auto* p = Bytes(db) + h.HeaderSize + (b - 1) * bs;
        // Bytes 2-3 hold the previous block's number, which is 0 for the first block.
        if (GetU16(p + 2) != prev) return "bad prev link in block " + std::to_string(b);
        const auto add = static_cast<std::int16_t>(GetU16(p + 4));
        if (add < 0) return "empty block in chain";
        // For example, an offset of 60 with a 30-byte record gives three records.
        const int count = add / h.RecordSize + 1;
        for (int i = 0; i < count; ++i) {
            const std::string key(reinterpret_cast<const char*>(p + 6 + i * h.RecordSize), keyBytes);
            // Keys must rise strictly across the whole chain; only the very first record of the
            // first block has nothing to compare against.
            if (h.KeyFields > 0 && !chain.empty() + i > 0 && key <= prevKey) return "keys out of order";
            prevKey = key;
        }
        // Bytes after the last record are zero.
        for (std::size_t k = 6 + count * h.RecordSize; k < bs; ++k)
            if (p[k] != 0) return "garbage after the records of block " + std::to_string(b);
        // The first key of each block is kept so the .PX level-1 entries can be matched against
        // it.
        chain.push_back({b, count, std::string(reinterpret_cast<const char*>(p + 6), keyBytes)});
        total += count;
        prev = b;
        // Bytes 0-1 hold the next block's number; 0 ends the chain.
        b = GetU16(p);
    }
    if (total != h.NumRecords) return "record count differs from the blocks";
    if (chain.size() != h.FileBlocks) return "blocks outside the chain";
    if (!chain.empty() && h.LastBlock != chain.back().Number) return "wrong last block";

    if (h.KeyFields > 0) {
        const auto pxFile = base::FindFile(folder, std::filesystem::path(table).stem().string() + ".PX");
        if (!pxFile) return "no .PX";
        const std::string px = testsupport::ReadFile(*pxFile);
        if (px.size() < 0x800) return "short .PX";
        const auto* ph = Bytes(px);
        const int entry = GetU16(ph);
        if (entry != keyBytes + 6) return ".PX entry size";
        const int levels = ph[0x20];
        const int blocks = GetU16(ph + 0x0C);
        const int root = GetU16(ph + 0x1E);
        // The byte at 0x05 gives the block size in kilobytes; for example, 2 gives 2048. The file
        // must be the 0x800-byte header followed by whole blocks.
        const std::size_t pxBlock = std::size_t{ph[0x05]} * 1024;
        if (pxBlock < 2048 || px.size() != 0x800u + blocks * pxBlock) return ".PX size";
        // An empty table has no tree: it passes only with zero levels, and nothing further is
        // checked.
        if (chain.empty()) return levels == 0 ? "" : ".PX levels of an empty table";
        if (root < 1 || root > blocks) return ".PX root";
        // Other readers walk the block chain from its first block, which they take for the root.
        if (GetU16(ph + 0x0E) != root) return ".PX chain does not start at the root";
        {
            int seen = 0;
            // Each .PX block starts with its next and previous links. The seen counter stops a
            // looping chain, and the block whose next link is 0 must be the one recorded at 0x10.
            for (int b = root, before = 0; b != 0; before = b, b = GetU16(ph + 0x800 + (b - 1) * pxBlock)) {
                if (b < 1 || b > blocks || ++seen > blocks) return ".PX chain broken";
                if (GetU16(ph + 0x800 + (b - 1) * pxBlock + 2) != before) return ".PX chain's back link";
                if (GetU16(ph + 0x800 + (b - 1) * pxBlock) == 0 && GetU16(ph + 0x10) != b)
                    return ".PX last block";
            }
            if (seen != blocks) return ".PX blocks outside its chain";
        }
        // Walk down from the root: every entry holds its child's first key and the records under it; the
        // level-1 entries, in order, are the .DB blocks of the chain.
        std::size_t k = 0;
        std::string problem;
        // Returns the total record count under a block. firstKey is the parent entry's key, which
        // the child's first entry must repeat.
        std::function<std::int64_t(int, int, const unsigned char*)> walk =
            [&](int block, int level, const unsigned char* firstKey) {
                // A problem found anywhere stops further descent.
                if (block < 1 || block > blocks || !problem.empty()) {
                    problem = ".PX block out of range";
                    return std::int64_t{0};
                }
                const auto* p = ph + 0x800 + (block - 1) * pxBlock;
                // One entry of each block stays free, as real files leave it.
                if (static_cast<std::int16_t>(GetU16(p + 4)) / entry + 1 >=
                    static_cast<int>((pxBlock - 6) / entry))
                    problem = ".PX block filled to the last entry";
                const auto add = static_cast<std::int16_t>(GetU16(p + 4));
                const int count = add < 0 ? 0 : add / entry + 1;
                std::int64_t sum = 0;
                for (int i = 0; i < count; ++i) {
                    const auto* e = p + 6 + i * entry;
                    if (i == 0 && firstKey != nullptr && std::memcmp(e, firstKey, keyBytes) != 0)
                        problem = ".PX key differs from its child";
                    const std::int64_t child = DecodeInt(e + keyBytes, 2);
                    const std::int64_t records = DecodeInt(e + keyBytes + 2, 2);
                    // Level-1 entries point at .DB blocks, which must be met in chain order with
                    // matching first key, number and row count.
                    if (level == 1) {
                        if (k >= chain.size()) {
                            problem = ".PX has more blocks than the chain";
                            return sum;
                        }
                        if (std::memcmp(e, chain[k].FirstKey.data(), keyBytes) != 0)
                            problem = ".PX key differs";
                        if (child != chain[k].Number) problem = ".PX block number differs";
                        if (records != chain[k].Count) problem = ".PX count differs";
                        ++k;
                    } else if (walk(static_cast<int>(child), level - 1, e) != records) {
                        problem = ".PX sum differs";
                    }
                    sum += records;
                }
                return sum;
            };
        // The root has no parent, so a null key skips the first-key check; the level count comes
        // from the byte at 0x20.
        walk(root, levels, nullptr);
        if (!problem.empty()) return problem;
    }
    return "";
}

} // namespace enginetest
