// The write path of the table image: rows, blocks, indexes and memos changed in memory, then the touched
// bytes written through the journal.
#include "engine/TableImage.h"

#include "base/Files.h"
#include "base/FileSystem.h"
#include "base/Text.h"
#include "engine/codec/Bytes.h"
#include "engine/Errors.h"
#include "engine/FileWrite.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

// Marks that no chunk was added or removed; Commit then hands chunks.size() to UpdatePrimaryIndex,
// so no .PX entries are rewritten from a starting chunk on.
constexpr std::size_t NoChunk = SIZE_MAX;
// Means no row: EncodeRow and the checks take it as an insert with no stored record, and Insert
// refuses to grow rows_ to this many ids, so a real id never equals it.
constexpr RowId NoRow = UINT32_MAX;

} // namespace

// Gathers one write, or a whole group while group_ points at it, until Commit turns it into one
// Transaction: blocks written whole, blocks whose links alone change, where .PX entries change,
// .MB page writes, rows rewritten in place, row steps for the stored orders and the counter
// reached.
struct TableImage::Batch {
    // Chunks whose blocks are encoded again whole at commit; Commit skips them in Linked and
    // InPlace, because the whole block already carries those bytes.
    std::set<const Chunk*> Dirty;
    std::set<const Chunk*> Linked;   // chunks whose neighbours changed: only their links are written
    std::size_t PxFrom = NoChunk;    // chunks were added or removed from here on
    std::set<std::size_t> PxTouched; // chunks whose first key, count or block changed
    // Page writes from mb_.Store and mb_.Free, appended to the transaction as .MB writes in the
    // order they were made.
    std::vector<codec::PageWrite> Mb;
    // Every block is written again, as after Empty or Relayout; then Dirty, Linked and InPlace are
    // not consulted.
    bool All = false;
    // Rows rewritten in place (same block, same position): only their bytes are written.
    std::vector<RowId> InPlace;
    // Inserts, erases and rekeys with the row's primary rank; Commit counts them back to find the
    // row count the files held before the write.
    std::vector<RowStep> Steps;
    // Memo bytes of the row being written, one per memo field (empty = null or short enough for the leader).
    std::vector<std::string> MemoBytes;
    // The auto-increment counter as EncodeRow left it; Insert and Modify copy it into the header.
    std::int64_t AutoInc = 0;
};

// ------------------------------------------------------------------------------------------------ rows

std::unique_ptr<unsigned char[]> TableImage::EncodeRow(const Row& row, RowId self, Batch& b) {
    // Rows come positional: one value per field of the layout, or an Error.
    if (row.size() != layout_.size()) throw Error("Broj vrijednosti ne odgovara broju polja (" + name_ + ")");
    // For an insert (self is NoRow) there is no stored record, so unchanged() is false and every
    // encoding failure is rethrown.
    const unsigned char* old = self != NoRow ? Rec(self) : nullptr;
    auto rec = std::make_unique<unsigned char[]>(hdr_.RecordSize);
    // Starts from the table's last counter; each null AutoInc field of a new row takes the next
    // value, and a given value can raise it.
    b.AutoInc = LastAutoInc();
    // One slot per memo field: the k-th memo field met in layout order fills slot k, which Insert
    // and Modify read together with memoFields_[k].
    b.MemoBytes.assign(memoFields_.size(), std::string());
    std::size_t memo = 0;
    Row stored; // the row as it reads, decoded only when a value it holds does not encode
    // A value the edit did not change keeps its stored bytes, even those its code page leaves undefined
    // (another program wrote them): only what the edit changes must be text the code page holds.
    auto unchanged = [&](std::size_t i) {
        // The stored row is decoded at most once, on the first value that fails to encode, and
        // only for an edit.
        if (old == nullptr) return false;
        if (stored.empty()) Decode(self, stored);
        return stored[i] == row[i];
    };
    for (std::size_t i = 0; i < layout_.size(); ++i) {
        const auto& f = layout_[i];
        unsigned char* p = rec.get() + f.Offset;
        if (codec::IsMemoType(f.Code)) {
            try {
                // When the text cannot be encoded, a value equal to the stored one keeps the memo
                // bytes the files already hold.
                b.MemoBytes[memo] = codec::EncodeMemoText(f, row[i], *cp_, name_);
            } catch (const Error&) {
                if (!unchanged(i)) throw;
                b.MemoBytes[memo] = StoredMemoBytes(self, f, memo);
            }
            ++memo;
            continue;
        }
        // A null AutoInc field: an edit copies its stored bytes; a new row takes the next value,
        // e.g. last 41 gives 42, and b.AutoInc becomes 42.
        if (f.Desc.Type == FieldType::AutoInc && row[i].IsNull()) {
            if (old != nullptr) {
                std::memcpy(p, old + f.Offset, f.Bytes); // an edit keeps the value
            } else {
                // The counter stops at INT32_MAX, so the value written in its 4 bytes stays within
                // a signed 32-bit range.
                if (b.AutoInc >= INT32_MAX)
                    throw Error("Brojač polja " + f.Desc.Name + " je pun (" + name_ + ")");
                codec::EncodeInt(++b.AutoInc, p, 4);
            }
            continue;
        }
        try {
            codec::EncodeField(f, row[i], p, *cp_, name_);
        } catch (const Error&) {
            if (!unchanged(i)) throw;
            std::memcpy(p, old + f.Offset, f.Bytes);
        }
        // A given value raises the counter and never lowers it: counter 42 and a row given 100
        // leave it at 100, so the next null gets 101.
        if (f.Desc.Type == FieldType::AutoInc) b.AutoInc = std::max<std::int64_t>(b.AutoInc, row[i].AsInt());
    }
    return rec;
}

// A row's memo text as the files hold it (its bytes in the table's code page).
std::string TableImage::StoredMemoBytes(RowId id, const codec::FieldLayout& f, std::size_t memo) const {
    // A zero location after the leader means the text lives in the leader itself; its stored
    // length is capped at the leader size, so at most the leader's bytes come back. Otherwise the
    // text comes from memos_, or empty when none is held.
    const unsigned char* field = Rec(id) + f.Offset;
    const int leader = codec::MemoLeader(f);
    if (codec::GetU32(field + leader) == 0) {
        const auto n =
            std::min<std::uint32_t>(codec::GetU32(field + leader + 4), static_cast<std::uint32_t>(leader));
        return std::string(reinterpret_cast<const char*>(field), n);
    }
    const auto* texts = MemosOf(id);
    return texts != nullptr && memo < texts->size() ? (*texts)[memo] : std::string();
}

// Primary: the first row whose key is not below rec's is the only one that can equal it, and a
// match with a row other than self is a key violation. For unique secondaries every tying row is
// walked, since equal keys sit side by side.
void TableImage::CheckUnique(const unsigned char* rec, RowId self) {
    if (hdr_.KeyFields > 0) {
        const auto pos =
            KeyLowerBound(-1, [&](const unsigned char* r) { return primaryRule_.Compare(r, rec) < 0; });
        if (!primary_.IsEnd(pos)) {
            const RowId other = primary_.At(pos);
            if (other != self && primaryRule_.Compare(Rec(other), rec) == 0) ThrowKeyViolation(name_);
        }
    }
    for (std::size_t i = 0; i < secondaries_.size(); ++i) {
        if (!secondaries_[i].Desc.Unique) continue;
        const int index = static_cast<int>(i);
        ChunkedOrder& order = Order(index);
        const KeyRule& rule = secondaryRules_[i];
        const bool desc = secondaries_[i].Desc.Descending;
        auto pos = order.LowerBound([&](RowId x) {
            const int c = rule.Compare(Rec(x), rec);
            // A descending index is ordered by greater keys first, so the comparison flips to find
            // the start of the ties.
            return desc ? c > 0 : c < 0;
        });
        for (; !order.IsEnd(pos) && rule.Compare(Rec(order.At(pos)), rec) == 0; pos = order.Next(pos))
            if (order.At(pos) != self) ThrowKeyViolation(name_);
    }
}

// Only for a table with a foreign sort order, and not for an edit that keeps its key. The key is
// taken only when all its field bytes are below 0x80 and, under the primary rule with ASCII-only
// case folding, it falls strictly between the rows that would become its neighbours.
void TableImage::CheckKeyPlace(const unsigned char* rec, RowId self) {
    if (!foreignOrder_ || (self != NoRow && primaryRule_.Compare(Rec(self), rec) == 0)) return;
    std::string key;
    bool ascii = true;
    for (int i = 0; i < hdr_.KeyFields; ++i) {
        const auto& f = layout_[i];
        const Value v = codec::DecodeField(f, rec + f.Offset, *cp_);
        if (!v.IsText()) continue;
        // Only text parts make up the key named in the error.
        key += (key.empty() ? "" : " ") + v.AsText();
        for (int k = 0; k < f.Bytes; ++k)
            ascii = ascii && rec[f.Offset + k] < 0x80;
    }
    // Built once: maps 'a'..'z' to 'A'..'Z' and leaves every other byte, so 'q' (0x71) becomes 'Q'
    // (0x51) and 0xE8 stays 0xE8.
    static const auto asciiUpper = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 32 : b);
        return t;
    }();
    KeyRule folded = primaryRule_;
    folded.CaseInsensitive = true;
    folded.Upper = asciiUpper.data();
    bool sure = ascii;
    if (sure) {
        ChunkedOrder::Pos pos =
            KeyLowerBound(-1, [&](const unsigned char* r) { return primaryRule_.Compare(r, rec) < 0; });
        ChunkedOrder::Pos after = pos;
        // An edit must not be compared with its own stored record, so self is stepped over.
        if (!primary_.IsEnd(after) && primary_.At(after) == self) after = primary_.Next(after);
        if (!primary_.IsEnd(after)) sure = folded.Compare(rec, Rec(primary_.At(after))) < 0;
        ChunkedOrder::Pos before = pos;
        // A zero sum is the very first position: there is no row before it to check.
        if (sure && before.ChunkIndex + before.Idx > 0) {
            before = primary_.Prev(before);
            // When self is the row just before, the one before self is checked; when self is the
            // very first row, the check below is skipped.
            if (primary_.At(before) == self && before.ChunkIndex + before.Idx > 0)
                before = primary_.Prev(before);
            if (primary_.At(before) != self) sure = folded.Compare(Rec(primary_.At(before)), rec) < 0;
        }
    }
    if (!sure)
        throw Error("Ključ \"" + key + "\" ne može se upisati u tablicu " + name_ +
                    ": ne zna se njegovo mjesto u redoslijedu \"" + hdr_.SortOrderId + "\" te tablice");
}

// Change fields may be null, so null is ignored; a marked chunk has its block written whole and
// its .PX entry updated.
void TableImage::MarkChunk(const Chunk* c, Batch& b) {
    if (c == nullptr) return;
    b.Dirty.insert(c);
    b.PxTouched.insert(c->Index);
}

// The chunks on either side only need their next and previous block numbers written again.
void TableImage::MarkNeighbours(const Chunk& c, Batch& b) {
    const auto& chunks = primary_.Chunks();
    if (c.Index > 0) b.Linked.insert(chunks[c.Index - 1].get());
    if (c.Index + 1 < chunks.size()) b.Linked.insert(chunks[c.Index + 1].get());
}

// A block left the chain: the last block of the file moves into its place, so the file stays without holes.
void TableImage::ReleaseBlock(std::uint16_t block, Batch& b) {
    // Blocks are numbered from 1 up to fileBlocks_. Free blocks at the file's end are cut off;
    // then the chunk in the last block moves into the lowest free block, and this repeats. E.g. 5
    // blocks, block 2 released: block 5's chunk moves to 2, block 5 is freed and cut, leaving 4
    // blocks and none free.
    blockOwner_.Reset(block);
    freeBlocks_.insert(block);
    for (;;) {
        while (fileBlocks_ > 0 && freeBlocks_.count(fileBlocks_) != 0) {
            freeBlocks_.erase(fileBlocks_);
            --fileBlocks_;
        }
        if (freeBlocks_.empty()) break;
        const std::uint16_t target = *freeBlocks_.begin();
        Chunk* last = blockOwner_[fileBlocks_];
        if (last == nullptr) break; // every block is owned or free; nothing else can stand here
        ReadChunk(*last);           // from the block it leaves
        ReadNeighbours(last->Index);
        freeBlocks_.erase(target);
        freeBlocks_.insert(fileBlocks_);
        blockOwner_.Reset(fileBlocks_);
        last->Block = target;
        blockOwner_.Slot(target) = last;
        MarkChunk(last, b);
        MarkNeighbours(*last, b);
    }
    // blockOwner_ is indexed by block number with slot 0 unused, so it holds fileBlocks_ + 1
    // slots.
    blockOwner_.resize(fileBlocks_ + 1u);
}

void TableImage::PrimaryInsert(RowId id, Batch& b) {
    // A keyed table places the row by its key, ties broken by id; a table without a key appends
    // it.
    ChunkedOrder::Pos pos = hdr_.KeyFields > 0 ? LowerBound(-1, Rec(id), id) : primary_.End();
    // The chunk that takes the row is read in first: its block on disk still holds its rows before this one.
    const auto& all = primary_.Chunks();
    if (!primary_.IsEnd(pos)) {
        ReadChunk(*all[pos.ChunkIndex]);
        // A full chunk splits: the half that moves out links to the chunk after it.
        if (all[pos.ChunkIndex]->Count() >= primary_.Capacity()) ReadNeighbours(pos.ChunkIndex);
    } else if (!all.empty()) {
        ReadChunk(*all.back());
    }
    ChunkedOrder::Change ch;
    const ChunkedOrder::Pos at = primary_.Insert(pos, id, ch);
    // The rank is taken after the insert: the row's place in the primary order.
    b.Steps.push_back({codec::StepKind::Insert, static_cast<std::uint32_t>(primary_.Rank(at)), id, -1});
    MarkChunk(ch.Touched, b);
    // A split made a new chunk: every chunk from its index on shifted, so the .PX is rewritten
    // from there, and the chunk takes a new block.
    if (ch.Added != nullptr) {
        b.PxFrom = std::min(b.PxFrom, ch.Added->Index);
        ch.Added->Block = AllocateBlock();
        blockOwner_.Slot(ch.Added->Block) = ch.Added;
        MarkChunk(ch.Added, b);
        MarkNeighbours(*ch.Added, b);
    }
}

void TableImage::PrimaryErase(RowId id, Batch& b) {
    const auto pos = Locate(-1, id);
    // A row not found in the primary order leaves everything unchanged.
    if (primary_.IsEnd(pos)) return;
    ChunkedOrder::Change ch;
    const std::size_t index = pos.ChunkIndex;
    ReadChunk(*primary_.Chunks()[index]);
    // The last row goes: the chunk leaves the chain and its neighbours link to each other.
    if (primary_.Chunks()[index]->Count() == 1) ReadNeighbours(index);
    // The rank is taken before the erase, while the row still holds it.
    b.Steps.push_back({codec::StepKind::Erase, static_cast<std::uint32_t>(primary_.Rank(pos)), id, -1});
    primary_.Erase(pos, ch);
    MarkChunk(ch.Touched, b);
    // ch.Removed owns the chunk and frees it when this block ends, so its pointer must not stay in
    // Dirty or Linked, which Commit reads.
    if (ch.Removed) {
        b.Dirty.erase(ch.Removed.get());
        b.Linked.erase(ch.Removed.get());
        const auto& chunks = primary_.Chunks();
        b.PxFrom = std::min(b.PxFrom, index);
        if (index > 0) b.Linked.insert(chunks[index - 1].get());
        // After the erase chunks[index] is the chunk that followed the removed one, and index - 1
        // the one before it.
        if (index < chunks.size()) b.Linked.insert(chunks[index].get());
        ReleaseBlock(ch.Removed->Block, b);
    }
}

void TableImage::InsertIntoOrders(RowId id, Batch& b) {
    PrimaryInsert(id, b);
    for (std::size_t i = 0; i < secondaryOrders_.size(); ++i) {
        // A null order is skipped; changes to secondary orders are not put in the batch, only the
        // primary order reaches the files.
        if (!secondaryOrders_[i]) continue;
        ChunkedOrder::Change ch;
        secondaryOrders_[i]->Insert(LowerBound(static_cast<int>(i), Rec(id), id), id, ch);
    }
}

void TableImage::EraseFromOrders(RowId id, Batch& b, bool primaryToo) {
    // An edit that keeps its key passes false: the row keeps its place in the primary order and
    // its block.
    if (primaryToo) PrimaryErase(id, b);
    for (std::size_t i = 0; i < secondaryOrders_.size(); ++i) {
        if (!secondaryOrders_[i]) continue;
        const auto pos = Locate(static_cast<int>(i), id);
        ChunkedOrder::Change ch;
        if (!secondaryOrders_[i]->IsEnd(pos)) secondaryOrders_[i]->Erase(pos, ch);
    }
}

void TableImage::FreeMemos(RowId id, Batch& b) {
    for (const auto& fi : memoFields_) {
        const auto& f = layout_[fi];
        // A nonzero location after the leader means the text has blocks in the .MB, which are
        // freed; the cached texts go too.
        const std::uint32_t location = codec::GetU32(Rec(id) + f.Offset + codec::MemoLeader(f));
        if (location != 0) mb_.Free(location, b.Mb);
    }
    memos_.erase(id);
}

// Fills the memo leaders and trailers of a new record, storing long texts in the .MB.
static void PutMemo(const codec::FieldLayout& f, unsigned char* rec, const std::string& bytes,
                    std::uint32_t location) {
    // The field holds the text's first bytes in the leader, then a u32 location, a u32 length and
    // a u16 set to 1 when the text is in the .MB. Leader 10 and a 25-byte text at L: 10 bytes, L,
    // 25, 1. An 8-byte text: 8 bytes, 0, 8, 0. Empty bytes leave the field all zero.
    unsigned char* p = rec + f.Offset;
    const int leader = codec::MemoLeader(f);
    std::memset(p, 0, f.Bytes);
    if (bytes.empty()) return;
    std::memcpy(p, bytes.data(), std::min<std::size_t>(bytes.size(), leader));
    codec::PutU32(p + leader, location);
    codec::PutU32(p + leader + 4, static_cast<std::uint32_t>(bytes.size()));
    codec::PutU16(p + leader + 8, location != 0 ? 1 : 0);
}

// ------------------------------------------------------------------------------------------------ operations

// Runs a change in memory and writes it through. When either fails, memory and files may disagree: the files
// are read again before the next use.
void TableImage::WriteThrough(Batch& b, const std::function<void()>& change) {
    struct Writing {
        bool& Flag;
        bool Was;
        // The previous flag is restored, so a write inside WriteRows leaves writing_ as the group
        // set it.
        explicit Writing(bool& f) : Flag(f), Was(f) { Flag = true; }
        ~Writing() { Flag = Was; }
    } writing(writing_);
    try {
        change();
        // Inside a group the commit waits for the group's own closing WriteThrough in WriteRows.
        if (group_ == nullptr) Commit(b);
    } catch (...) {
        // Memory may already have changed, so any failure marks the image stale.
        stale_ = true;
        throw;
    }
}

RowId TableImage::Insert(const Row& row) {
    Batch own;
    Batch& b = group_ != nullptr ? *group_ : own;
    auto rec = EncodeRow(row, NoRow, b);
    // Checks run before WriteThrough: a refused row throws without changing memory or marking the
    // image stale.
    CheckUnique(rec.get(), NoRow);
    CheckKeyPlace(rec.get(), NoRow);
    if (rows_.size() >= NoRow) throw Error("Tablica " + name_ + " je puna");

    // A new row takes the next id at the end of rows_; Delete only resets slots, so ids are not
    // handed out twice.
    const RowId id = static_cast<RowId>(rows_.size());
    WriteThrough(b, [&] {
        for (std::size_t k = 0; k < memoFields_.size(); ++k) {
            const auto& f = layout_[memoFields_[k]];
            const std::string& bytes = b.MemoBytes[k];
            std::uint32_t location = 0;
            // Only a text longer than the leader goes to the .MB and is held in memos_; one that
            // fits the leader exactly stays inline.
            if (bytes.size() > static_cast<std::size_t>(codec::MemoLeader(f))) {
                location = mb_.Store(bytes, b.Mb);
                auto& texts = memos_[id];
                texts.resize(memoFields_.size());
                texts[k] = bytes;
            }
            PutMemo(f, rec.get(), bytes, location);
        }
        rows_.push_back(std::move(rec));
        hdr_.AutoInc = static_cast<std::uint32_t>(b.AutoInc);
        InsertIntoOrders(id, b);
    });
    return id;
}

void TableImage::Modify(RowId id, const Row& row) {
    if (!Alive(id)) throw Error("Slog više ne postoji (" + name_ + ")");
    Batch own;
    Batch& b = group_ != nullptr ? *group_ : own;
    auto rec = EncodeRow(row, id, b);
    // A post of an edit that changed nothing writes nothing: no journal, no sync, no change for others to
    // read.
    if (SameAsStored(id, rec.get(), b)) return;
    CheckUnique(rec.get(), id);
    CheckKeyPlace(rec.get(), id);
    WriteThrough(b, [&] {
        // Memos: an unchanged text keeps its place in the .MB.
        const auto* texts = MemosOf(id);
        const auto oldMemos = texts != nullptr ? *texts : std::vector<std::string>();
        std::vector<std::string> kept(memoFields_.size());
        bool anyLong = false;
        for (std::size_t k = 0; k < memoFields_.size(); ++k) {
            const auto& f = layout_[memoFields_[k]];
            const int leader = codec::MemoLeader(f);
            const unsigned char* oldField = Rec(id) + f.Offset;
            const std::uint32_t oldLoc = codec::GetU32(oldField + leader);
            const std::string& bytes = b.MemoBytes[k];
            const bool oldLong = oldLoc != 0;
            const bool newLong = bytes.size() > static_cast<std::size_t>(leader);
            // A long text left as it was keeps the old field bytes, location included, so nothing
            // is written to the .MB.
            if (oldLong && newLong && k < oldMemos.size() && oldMemos[k] == bytes) {
                std::memcpy(rec.get() + f.Offset, oldField, f.Bytes);
            } else {
                // Otherwise the old long text is freed and the new one stored, or written into the
                // leader when it fits.
                if (oldLong) mb_.Free(oldLoc, b.Mb);
                PutMemo(f, rec.get(), bytes, newLong ? mb_.Store(bytes, b.Mb) : 0);
            }
            if (newLong) {
                kept[k] = bytes;
                anyLong = true;
            }
        }
        if (anyLong)
            memos_[id] = std::move(kept);
        else
            memos_.erase(id);

        // Compared while rows_ still holds the old record, which the swap below replaces.
        const bool keyChanged = hdr_.KeyFields > 0 && primaryRule_.Compare(Rec(id), rec.get()) != 0;
        // Orders are left before the swap: Locate finds the row by its stored record, which must
        // still be the old one.
        EraseFromOrders(id, b, keyChanged);
        // The old record is kept alive to see below which secondary keys changed.
        const std::unique_ptr<unsigned char[]> old = std::exchange(rows_.Slot(id), std::move(rec));
        hdr_.AutoInc = static_cast<std::uint32_t>(b.AutoInc);
        if (keyChanged) {
            PrimaryInsert(id, b);
        } else {
            b.InPlace.push_back(id); // same block, same place: the .PX does not change
            // Each secondary whose key changed gets a Rekey step with the row's primary rank,
            // which did not change.
            for (int i = 0; i < static_cast<int>(secondaries_.size()); ++i)
                if (Rule(i).Compare(old.get(), Rec(id)) != 0)
                    b.Steps.push_back({codec::StepKind::Rekey,
                                       static_cast<std::uint32_t>(primary_.Rank(Locate(-1, id))), id, i});
        }
        for (std::size_t i = 0; i < secondaryOrders_.size(); ++i) {
            if (!secondaryOrders_[i]) continue;
            ChunkedOrder::Change ch;
            secondaryOrders_[i]->Insert(LowerBound(static_cast<int>(i), Rec(id), id), id, ch);
        }
    });
}

// Non-memo fields compare byte for byte. A memo must keep its kind, long or short; a long one
// compares with the held text, and a short one is rebuilt as PutMemo writes it and compared with
// the stored field.
bool TableImage::SameAsStored(RowId id, const unsigned char* rec, const Batch& b) const {
    const unsigned char* old = Rec(id);
    const auto* stored = MemosOf(id);
    std::size_t k = 0;
    for (const auto& f : layout_) {
        if (!codec::IsMemoType(f.Code)) {
            if (std::memcmp(old + f.Offset, rec + f.Offset, f.Bytes) != 0) return false;
            continue;
        }
        const std::string& bytes = b.MemoBytes[k];
        const int leader = codec::MemoLeader(f);
        const bool oldLong = codec::GetU32(old + f.Offset + leader) != 0;
        const bool newLong = bytes.size() > static_cast<std::size_t>(leader);
        if (oldLong != newLong) return false;
        if (oldLong) {
            if (stored == nullptr || k >= stored->size() || (*stored)[k] != bytes) return false;
        } else {
            // Sized Offset + Bytes so PutMemo can write at f.Offset as it does in a full record.
            std::vector<unsigned char> field(static_cast<std::size_t>(f.Offset + f.Bytes));
            PutMemo(f, field.data(), bytes, 0);
            if (std::memcmp(old + f.Offset, field.data() + f.Offset, f.Bytes) != 0) return false;
        }
        ++k;
    }
    return true;
}

void TableImage::Delete(RowId id) {
    if (!Alive(id)) throw Error("Slog više ne postoji (" + name_ + ")");
    Batch own;
    Batch& b = group_ != nullptr ? *group_ : own;
    WriteThrough(b, [&] {
        // Memos are freed first, while Rec(id) still holds their locations, and orders are left
        // while the record still exists; the slot is reset last.
        FreeMemos(id, b);
        EraseFromOrders(id, b, true);
        rows_.Reset(id);
    });
}

void TableImage::ReplaceRows(const Key& from, const Key& to, const std::vector<Row>& rows) {
    // The rows whose key lies from `from` to `to` are deleted and `rows` inserted, in one commit.
    WriteRows(RowsInKeyRange(from, to), rows);
}

std::vector<RowId> TableImage::RowsInKeyRange(const Key& from, const Key& to) {
    if (group_ != nullptr) throw Error("Upis u tablicu " + name_ + " je već u tijeku");
    if (hdr_.KeyFields == 0 && (!from.empty() || !to.empty()))
        throw Error("Tablica " + name_ + " nema primarni ključ");
    // Blocks not read yet would be checked against neighbours the write already changed.
    ReadAllRows();
    std::vector<RowId> rows;
    ChunkedOrder& order = Order(-1);
    ChunkedOrder::Pos pos = order.Begin();
    // An empty `from` starts at the first row; with lo.After, rows equal to the bound on its parts
    // are skipped too.
    if (!from.empty()) {
        const SearchKey lo = EncodeKey(-1, from);
        pos = order.LowerBound([&](RowId x) {
            const int c = CompareKey(-1, Rec(x), lo.Bytes, lo.Parts);
            return lo.After ? c <= 0 : c < 0;
        });
    }
    const SearchKey hi = to.empty() ? SearchKey() : EncodeKey(-1, to);
    for (; !order.IsEnd(pos); pos = order.Next(pos)) {
        const RowId id = order.At(pos);
        // Only hi.Parts leading key parts are compared, so with a one-part bound "B" every row
        // whose first part is B is included; an empty `to` runs to the end.
        if (hi.Parts > 0 && CompareKey(-1, Rec(id), hi.Bytes, hi.Parts) > 0) break;
        rows.push_back(id);
    }
    return rows;
}

void TableImage::WriteRows(const std::vector<RowId>& gone, const std::vector<Row>& rows) {
    if (group_ != nullptr) throw Error("Upis u tablicu " + name_ + " je već u tijeku");
    if (gone.empty() && rows.empty()) return; // nothing to write
    ReadAllRows();
    Batch b;
    struct Grouped {
        Batch*& Group;
        bool& Writing;
        // group_ points at the local batch, so each Delete and Insert adds to it instead of
        // committing; the destructor clears it before the closing WriteThrough, whose Commit then
        // runs.
        Grouped(Batch*& g, Batch& b, bool& w) : Group(g), Writing(w) {
            Group = &b;
            Writing = true;
        }
        ~Grouped() {
            Group = nullptr;
            Writing = false;
        }
    };
    try {
        Grouped grouped(group_, b, writing_);
        // Deletes run before inserts, so a replaced row's key is free for the uniqueness check.
        for (RowId id : gone)
            Delete(id);
        for (const Row& row : rows)
            Insert(row);
    } catch (...) {
        // Memory went ahead of the files: they are read again before the next use.
        stale_ = true;
        throw;
    }
    // Commits the whole group as one transaction.
    WriteThrough(b, [] {});
}

void TableImage::Empty() {
    Batch b;
    WriteThrough(b, [&] {
        // Every block is written with b.All, and with no chunks left none are; the header goes
        // with zero counts.
        rows_.ResetAll();
        byBlock_ = false;
        Uncache();
        memos_.clear();
        primary_.Clear();
        blockOwner_.clear();
        // Slot 0 stays, since block numbers start at 1.
        blockOwner_.resize(1);
        freeBlocks_.clear();
        fileBlocks_ = 0;
        for (auto& o : secondaryOrders_)
            if (o) o = std::make_unique<ChunkedOrder>(o->Capacity());
        if (!memoFields_.empty()) mb_.Reset();
        b.All = true;
        b.PxFrom = 0;
    });
}

// ------------------------------------------------------------------------------------------------ commit

void TableImage::Relayout(Batch& b) {
    ReadAllRows();
    std::vector<RowId> all;
    all.reserve(primary_.Size());
    // Ids are collected in primary order, so LayOutBlocks fills the blocks anew in that order;
    // every block and the whole .PX are written.
    for (const auto& c : primary_.Chunks())
        all.insert(all.end(), c->Ids().begin(), c->Ids().end());
    LayOutBlocks(std::move(all));
    b.All = true;
    b.PxFrom = 0;
    relayout_ = false;
}

// When a write took or freed a block, the free blocks are listed anew, in order: the header names the first,
// each one the next (another program takes its next new block from this list).
void TableImage::ListFreeBlocks(Transaction& t) {
    // A free list unchanged since the last commit writes nothing.
    if (freeBlocks_ == listedFree_) return;
    const std::uint64_t bs = static_cast<std::uint64_t>(hdr_.BlockSize());
    hdr_.FirstFreeBlock = freeBlocks_.empty() ? 0 : *freeBlocks_.begin();
    // Each free block gets a 6-byte head: the next free block (0 for the last), two zero bytes,
    // then the negated record size. Free {3, 7}: the header names 3, block 3 names 7, block 7
    // names 0.
    for (auto it = freeBlocks_.begin(); it != freeBlocks_.end(); ++it) {
        std::string head(6, '\0');
        auto* p = codec::Bytes(head);
        codec::PutU16(p, std::next(it) == freeBlocks_.end() ? 0 : *std::next(it));
        codec::PutU16(p + 4, static_cast<std::uint16_t>(-hdr_.RecordSize));
        t.Writes.push_back({TableFile::Db, hdr_.HeaderSize + (*it - 1u) * bs, std::move(head)});
    }
}

void TableImage::Commit(Batch& b) {
    // A pending relayout rewrites every block.
    if (relayout_) Relayout(b);
    Transaction t;
    const std::uint64_t bs = static_cast<std::uint64_t>(hdr_.BlockSize());
    const auto& chunks = primary_.Chunks();
    auto putBlock = [&](const Chunk& c) {
        // Block n starts at HeaderSize + (n - 1) * block size: with a 2048-byte header and block
        // size, block 3 starts at 6144.
        t.Writes.push_back({TableFile::Db, hdr_.HeaderSize + (c.Block - 1u) * bs, EncodeBlock(c)});
    };
    if (b.All) {
        for (const auto& c : chunks)
            putBlock(*c);
    } else {
        for (const Chunk* c : b.Dirty) {
            putBlock(*c);
            Cached(*c);
        }
        // A block whose neighbours changed keeps its rows: its next and previous block numbers are written.
        for (const Chunk* c : b.Linked) {
            if (b.Dirty.count(c) != 0) continue;
            std::string links(4, '\0');
            auto* p = codec::Bytes(links);
            codec::PutU16(p, NextBlock(*c));
            codec::PutU16(p + 2, PrevBlock(*c));
            t.Writes.push_back({TableFile::Db, hdr_.HeaderSize + (c->Block - 1u) * bs, std::move(links)});
        }
        for (RowId id : b.InPlace) {
            // Rows deleted later in the same write, and rows in blocks written whole, are skipped.
            if (!Alive(id)) continue; // deleted later in the same write
            const auto pos = Locate(-1, id);
            const Chunk& c = *chunks[pos.ChunkIndex];
            if (b.Dirty.count(&c) != 0) continue;
            Cached(c);
            // The record sits after the block's 6 head bytes: index 2 with 50-byte records is
            // block start + 106.
            const std::uint64_t at = hdr_.HeaderSize + (c.Block - 1u) * bs + 6 + pos.Idx * hdr_.RecordSize;
            t.Writes.push_back(
                {TableFile::Db, at, std::string(reinterpret_cast<const char*>(Rec(id)), hdr_.RecordSize)});
        }
    }

    ListFreeBlocks(t);
    // Another program's secondary index files are not written here: the raised count tells it they are stale.
    if (std::any_of(secondaries_.begin(), secondaries_.end(), [](const auto& s) { return s.Foreign; })) {
        // The count wraps from 255 to 2, never to 0 or 1.
        hdr_.ChangeCount = static_cast<std::uint8_t>(hdr_.ChangeCount >= 255 ? 2 : hdr_.ChangeCount + 1);
        px_.SetChangeCount(hdr_.ChangeCount);
    }
    hdr_.NumRecords = static_cast<std::uint32_t>(primary_.Size());
    hdr_.UsedBlocks = hdr_.FileBlocks = fileBlocks_;
    hdr_.FirstBlock = chunks.empty() ? 0 : chunks.front()->Block;
    hdr_.LastBlock = chunks.empty() ? 0 : chunks.back()->Block;
    std::string head = hdrBytes_;
    codec::PatchDbHeader(head, hdr_);
    // Only the bytes from the first to the last one that differ from the header on disk are
    // written; an unchanged header writes nothing.
    std::size_t first = 0, last = head.size();
    while (first < last && head[first] == hdrBytes_[first])
        ++first;
    while (last > first && head[last - 1] == hdrBytes_[last - 1])
        --last;
    if (last > first) t.Writes.push_back({TableFile::Db, first, head.substr(first, last - first)});
    const std::int64_t dbSize =
        hdr_.HeaderSize + static_cast<std::int64_t>(fileBlocks_) * static_cast<std::int64_t>(bs);
    // The .DB size is set only when blocks were added or cut.
    if (dbSize != stamp_.Size) t.NewSize[0] = dbSize;

    if (hdr_.KeyFields > 0) {
        // Ranges of .PX entries rewritten, plus ranges left pending earlier; those past the
        // image's end are skipped and the rest clipped to it.
        auto ranges = UpdatePrimaryIndex(b.PxFrom == NoChunk ? chunks.size() : b.PxFrom, b.PxTouched);
        ranges.insert(ranges.end(), pxPending_.begin(), pxPending_.end());
        const std::string& image = px_.Image();
        for (const auto& r : ranges) {
            if (r.Offset >= image.size()) continue;
            t.Writes.push_back({TableFile::Px, r.Offset,
                                image.substr(r.Offset, std::min(r.Length, image.size() - r.Offset))});
        }
        if (image.size() != pxDiskSize_) t.NewSize[1] = static_cast<std::int64_t>(image.size());
    }
    for (auto& w : b.Mb)
        t.Writes.push_back({TableFile::Mb, w.Offset, std::move(w.Data)});
    if (!memoFields_.empty() && mb_.FileSize() != mbDiskSize_) {
        // A .MB that does not exist on disk yet gets its file head written at offset 0 first.
        if (mbDiskSize_ == 0) t.Writes.push_back({TableFile::Mb, 0, codec::MemoFile::NewFileBytes()});
        t.NewSize[2] = static_cast<std::int64_t>(mb_.FileSize());
    }

    t.Note = ChangeNote(t);
    codec::TableState before = orders_.State();
    // The rows were counted after the change in memory: the files still have those before it.
    for (const RowStep& step : b.Steps)
        before.Rows += static_cast<std::uint32_t>(step.Kind == codec::StepKind::Erase) -
                       static_cast<std::uint32_t>(step.Kind == codec::StepKind::Insert);
    const std::vector<OrderChange> orders = orders_.PlanStoredOrders(b.All, b.Steps, before);
    // State that tracks the disk changes only after the journal commit; if it throws, all of it
    // stays as before and WriteThrough marks the image stale.
    const std::uint64_t generation = journal_.Commit(t, files_);
    listedFree_ = freeBlocks_;
    hdrBytes_ = std::move(head);
    pxPending_.clear();
    pxDiskSize_ = px_.Image().size();
    if (!memoFields_.empty()) mbDiskSize_ = mb_.FileSize();
    UpdateStamp(generation);
    ++version_;
    orders_.FinishStoredOrders(orders, before, orders_.State());
}

// ------------------------------------------------------------------------------------------------ indexes

std::vector<codec::ByteRange> TableImage::UpdatePrimaryIndex(std::size_t from,
                                                             const std::set<std::size_t>& touched) {
    // Blocks of a table read by block that are not in memory were not written: their entries keep their
    // keys instead of reading the blocks.
    std::function<const unsigned char*(RowId)> known;
    if (byBlock_) known = [this](RowId id) { return rows_[id].get(); };
    // If Update throws, pxStamp_ stays 0 and does not take the order's stamp.
    pxStamp_ = 0;
    auto ranges = px_.Update(
        primary_.Chunks(), from, touched, [this](RowId id) { return Rec(id); }, known);
    pxStamp_ = primary_.Stamp();
    return ranges;
}

void TableImage::StoreIndexFiles(const codec::SecondaryDef& def) {
    const fs::path folder = dbPath_.parent_path();
    // The .X file defines the index: it comes last, and when anything fails both go again, so a failed
    // add leaves no index behind (a .Y alone is never read).
    WriteFileReplacing(folder / def.YFile, codec::EncodeIndexDef(def, 'Y'));
    try {
        WriteFileReplacing(folder / def.XFile, codec::EncodeIndexDef(def, 'X'));
    } catch (...) {
        base::Fs().Unlink((folder / def.XFile).c_str());
        base::Fs().Unlink((folder / def.YFile).c_str());
        throw;
    }
}

// Makes the leading `keyFields` fields the key (0: none) and writes every block again in the new order.
void TableImage::ChangeKey(std::uint16_t keyFields) {
    ReadAllRows();
    Batch b;
    WriteThrough(b, [&] {
        hdr_.KeyFields = keyFields;
        hdr_.FileType = keyFields > 0 ? codec::FileKeyed : codec::FileUnkeyed;
        BuildRules();
        pxPending_.clear();
        // A keyed table gets a fresh .PX, filled from the relaid blocks.
        if (keyFields > 0) ResetPrimaryIndexFile();
        for (auto& o : secondaryOrders_)
            o.reset(); // ties follow the primary key
        Relayout(b);
    });
}

// The key lives in the .DB; its .PX follows from the rows, so it is read again and made whole.
void TableImage::RebuildPrimaryIndexFile() {
    Batch b;
    WriteThrough(b, [&] { LoadPrimaryIndexFile(); });
}

void TableImage::AddIndex(const IndexDesc& index) {
    ReadAllRows();
    // Memo fields cannot be keyed; the field list must name at least one field.
    const std::vector<int> fields = codec::ResolveFieldList(index.FieldsText, layout_);
    if (fields.empty()) throw Error("Neispravna polja indeksa " + index.Name + " (" + name_ + ")");
    for (int n : fields)
        if (codec::IsMemoType(layout_[n].Code))
            throw Error("Polje " + fields_[n].Name + " ne može biti u indeksu (" + name_ + ")");

    if (index.Primary) {
        if (index.CaseInsensitive || index.Descending)
            throw Error("Primarni ključ ne može imati te opcije (" + name_ + ")");
        // Asking for the key the table already has rebuilds only its .PX.
        if (hdr_.KeyFields > 0) {
            if (fields != IndexFieldNumbers(-1))
                throw Error("Tablica " + name_ + " već ima primarni ključ na drugim poljima");
            RebuildPrimaryIndexFile();
            return;
        }
        // The key must be the leading fields in order: {0, 1} is taken, {1} or {1, 0} refused.
        for (std::size_t i = 0; i < fields.size(); ++i)
            if (fields[i] != static_cast<int>(i))
                throw Error("Primarni ključ mora biti na prvim poljima (" + name_ + ")");
        std::vector<int> keys(fields);
        const KeyRule rule = RuleFor(keys, false);
        std::vector<RowId> all;
        for (const auto& c : primary_.Chunks())
            all.insert(all.end(), c->Ids().begin(), c->Ids().end());
        // Sorted by the new rule, so rows with equal keys stand together and are refused before
        // anything changes.
        std::stable_sort(all.begin(), all.end(),
                         [&](RowId x, RowId y) { return rule.Compare(Rec(x), Rec(y)) < 0; });
        for (std::size_t i = 1; i < all.size(); ++i)
            if (rule.Compare(rows_[all[i - 1]].get(), rows_[all[i]].get()) == 0) ThrowKeyViolation(name_);
        ChangeKey(static_cast<std::uint16_t>(fields.size()));
        return;
    }

    if (index.Name.empty()) throw Error("Indeks mora imati ime (" + name_ + ")");
    for (const auto& s : secondaries_)
        if (base::SameText(s.Desc.Name, index.Name))
            throw Error("Indeks " + index.Name + " već postoji (" + name_ + ")");
    codec::SecondaryDef def;
    def.Desc = index;
    def.FieldNumbers = fields;
    for (const auto& s : secondaries_)
        if (!s.Foreign) def.Ordinal = std::max(def.Ordinal, s.Ordinal + 1);
    const fs::path folder = dbPath_.parent_path();
    const std::string stem = dbPath_.stem().string();
    auto taken = [&](const std::string& ext) { return base::FileExistsIn(folder, stem + ext); };
    char hex[16];
    // A single plain field index named as its field takes .X plus the field's 1-based number in
    // two hex digits (field 0 gives .X01, field 10 .X0B); otherwise the first n with .XG<n> and
    // .YG<n> both free, in hex.
    std::snprintf(hex, sizeof hex, "%02X", fields[0] + 1);
    if (fields.size() == 1 && !index.CaseInsensitive && !index.Descending &&
        base::SameText(index.Name, fields_[fields[0]].Name) && !taken(std::string(".X") + hex)) {
        def.XFile = stem + ".X" + hex;
        def.YFile = stem + ".Y" + hex;
    } else {
        for (int n = 0;; ++n) {
            std::snprintf(hex, sizeof hex, "%X", n);
            if (!taken(std::string(".XG") + hex) && !taken(std::string(".YG") + hex)) break;
        }
        def.XFile = stem + ".XG" + hex;
        def.YFile = stem + ".YG" + hex;
    }
    def.Desc.Primary = false;

    // Build the order first: a unique index over rows that repeat a key is refused before any file is
    // written.
    const std::size_t at = static_cast<std::size_t>(
        std::find_if(secondaries_.begin(), secondaries_.end(), [](const auto& s) { return s.Foreign; }) -
        secondaries_.begin());
    secondaries_.insert(secondaries_.begin() + static_cast<std::ptrdiff_t>(at), def);
    secondaryOrders_.insert(secondaryOrders_.begin() + static_cast<std::ptrdiff_t>(at), nullptr);
    BuildRules();
    try {
        if (index.Unique) {
            ChunkedOrder& order = Order(static_cast<int>(at));
            const KeyRule& rule = secondaryRules_[at];
            // In the built order equal keys are adjacent, so each pair of neighbours is compared.
            for (auto p = order.Begin(); !order.IsEnd(p);) {
                const auto n = order.Next(p);
                if (!order.IsEnd(n) && rule.Compare(Rec(order.At(p)), Rec(order.At(n))) == 0)
                    ThrowKeyViolation(name_);
                p = n;
            }
        }
        StoreIndexFiles(def);
    } catch (...) {
        // On failure the index leaves both lists and the rules are built again, so the image is as
        // before.
        secondaries_.erase(secondaries_.begin() + static_cast<std::ptrdiff_t>(at));
        secondaryOrders_.erase(secondaryOrders_.begin() + static_cast<std::ptrdiff_t>(at));
        BuildRules();
        throw;
    }
    ++version_;
}

void TableImage::DeleteIndex(const std::string& name) {
    const fs::path folder = dbPath_.parent_path();
    // An empty name means the primary key: the blocks are laid out anew with no key, then the .PX
    // is closed and removed.
    if (name.empty()) {
        if (hdr_.KeyFields == 0) throw Error("Tablica " + name_ + " nema primarni ključ");
        ChangeKey(0);
        files_.Close(TableFile::Px);
        base::Fs().Unlink(files_.Path(TableFile::Px).c_str());
        pxDiskSize_ = 0;
        return;
    }
    for (std::size_t i = 0; i < secondaries_.size(); ++i) {
        // The name is matched with base::SameText; its .X file is removed, and its .Y file when
        // one is named.
        if (!base::SameText(secondaries_[i].Desc.Name, name)) continue;
        base::Fs().Unlink((folder / secondaries_[i].XFile).c_str());
        if (!secondaries_[i].YFile.empty()) base::Fs().Unlink((folder / secondaries_[i].YFile).c_str());
        secondaries_.erase(secondaries_.begin() + static_cast<std::ptrdiff_t>(i));
        secondaryOrders_.erase(secondaryOrders_.begin() + static_cast<std::ptrdiff_t>(i));
        BuildRules();
        ++version_;
        return;
    }
    throw Error("Indeks " + name + " ne postoji (" + name_ + ")");
}

} // namespace engine
