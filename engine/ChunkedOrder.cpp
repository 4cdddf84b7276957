/*
 * Implements the chunk pool and the ChunkedOrder operations: walking the order, converting between
 * positions and ranks, tracking rows, and the changes made by Insert, Erase, ReplaceIds and
 * AppendChunk. An order adopted from a source stays lazy. Its chunks are made one at a time into
 * made_, and ranks are answered from groupFirst_ plus per-chunk counts. Every change first calls
 * MakeAll, which moves all chunks into chunks_ and records one run per chunk. Row lookups use
 * rowChunk_ entries, fall back to runs_, and treat the Gone sentinel as absent. Rank lookups use
 * the before_ prefix sums, which are rebuilt after Changed or patched by Recounted.
 */
#include "engine/ChunkedOrder.h"

#include <algorithm>
#include <new>

namespace engine {

namespace {

// Free chunk slots, linked through their first bytes. Slabs are never given back: the pool holds at most
// as many slots as the most chunks alive at once. The engine runs on one thread, as its block cache does.
// The address sanitizer sees every chunk on its own instead, so that it can tell a freed one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool Pooled = false;
#else
constexpr bool Pooled = true;
#endif
constexpr std::size_t SlabChunks = 1024;
struct FreeSlot {
    FreeSlot* Next;
};
FreeSlot* g_freeChunks = nullptr;

} // namespace

void* Chunk::operator new(std::size_t size) {
    if (!Pooled) return ::operator new(size);
    if (g_freeChunks == nullptr) {
        // A slot must be big enough for either a Chunk or the link that threads it into the free
        // list.
        constexpr std::size_t slot = sizeof(Chunk) > sizeof(FreeSlot) ? sizeof(Chunk) : sizeof(FreeSlot);
        auto* slab = static_cast<unsigned char*>(::operator new(slot* SlabChunks));
        // Pushing from the last slot down leaves the list head at slot 0, so slots are handed out
        // in address order.
        for (std::size_t k = SlabChunks; k-- > 0;)
            g_freeChunks = new (slab + k * slot) FreeSlot{g_freeChunks};
    }
    FreeSlot* s = g_freeChunks;
    g_freeChunks = s->Next;
    return s;
}

void Chunk::operator delete(void* p) noexcept {
    if (p == nullptr) return;
    if (!Pooled) return ::operator delete(p);
    // The freed chunk's memory becomes a list node; it is kept for reuse and never returned to the
    // system.
    g_freeChunks = new (p) FreeSlot{g_freeChunks};
}

// A single process-wide counter, so no two orders ever share a stamp.
std::uint64_t ChunkedOrder::NextStamp() {
    static std::uint64_t last = 0;
    return ++last;
}

ChunkedOrder::Pos ChunkedOrder::Next(Pos p) const {
    if (IsEnd(p)) return p;
    // Stepping past a chunk's last id moves to the start of the next chunk; End stays End.
    if (++p.Idx >= CountOf(p.ChunkIndex)) return {p.ChunkIndex + 1, 0};
    return p;
}

ChunkedOrder::Pos ChunkedOrder::Prev(Pos p) const {
    if (p.Idx > 0) return {p.ChunkIndex, p.Idx - 1};
    const std::size_t c = p.ChunkIndex - 1;
    // At Idx 0, moves to the last id of the previous chunk.
    return {c, CountOf(c) - 1u};
}

void ChunkedOrder::AdoptSource(const ChunkSource* source, std::size_t chunks, std::size_t rows,
                               std::size_t groupSize, std::vector<RowId> groupFirst) {
    // Clear drops the old chunks, runs and tracked rows, and gives the order a new stamp before
    // the source takes over.
    Clear();
    made_.resize(chunks);
    sourceChunks_ = chunks;
    size_ = rows;
    source_ = source;
    groupSize_ = groupSize;
    groupFirst_ = std::move(groupFirst);
}

// Example: groupSize 4 and groupFirst {0, 400}; chunk 6 is in group 1, so the result is 400 plus
// the counts of chunks 4 and 5.
RowId ChunkedOrder::SourceFirst(std::size_t i) const {
    const std::size_t g = i / groupSize_;
    RowId r = groupFirst_[g];
    for (std::size_t k = g * groupSize_; k < i; ++k)
        r += CountOf(k);
    return r;
}

std::size_t ChunkedOrder::SourceChunkOf(std::size_t r) const {
    // A rank past the last row maps to the count of chunks, which is the End chunk index.
    if (r >= size_) return sourceChunks_;
    const auto it = std::upper_bound(groupFirst_.begin(), groupFirst_.end(), r);
    const auto g = static_cast<std::size_t>(it - groupFirst_.begin()) - 1;
    std::size_t first = groupFirst_[g];
    std::size_t k = g * groupSize_;
    // Example: groupFirst {0, 400}, r = 450, chunk 4 holds 30 rows and chunk 5 holds 40. Group 1
    // starts at 400, chunk 4 ends at 430, and 450 < 470 selects chunk 5.
    for (; k < sourceChunks_; ++k) {
        const std::size_t n = CountOf(k);
        if (r < first + n) break;
        first += n;
    }
    return k;
}

Chunk& ChunkedOrder::Make(std::size_t i, RowId first) const {
    auto c = std::make_unique<Chunk>();
    c->SetRun(first, source_->Count(i));
    c->Index = i;
    // Take may throw; the new chunk is then freed and made_ is left as it was.
    c->Block = source_->Take(i, *c);
    auto& slot = made_.Slot(i);
    slot = std::move(c);
    return *slot;
}

void ChunkedOrder::MakeAll() const {
    if (source_ == nullptr) return;
    RowId first = 0;
    for (std::size_t i = 0; i < sourceChunks_; ++i) {
        // first restarts from groupFirst_ at each group boundary and otherwise advances by each
        // chunk's count.
        if (i % groupSize_ == 0) first = groupFirst_[i / groupSize_];
        const auto& c = made_[i];
        first += static_cast<RowId>((c ? *c : Make(i, first)).Count());
    }
    // Every chunk is made (nothing throws from here on): they take their places, each a run of the ids it
    // was given.
    chunks_.reserve(sourceChunks_);
    // Every chunk made so far is still a run, because any change calls MakeAll first. So each
    // chunk gets one run starting at its first id.
    runs_.reserve(sourceChunks_);
    for (std::size_t i = 0; i < sourceChunks_; ++i) {
        chunks_.push_back(made_.Take(i));
        const Chunk& c = *chunks_.back();
        runs_.push_back({c.Front(), static_cast<std::uint32_t>(c.Count()), chunks_.back().get()});
    }
    // With source_ null, all queries switch to chunks_, runs_ and before_.
    source_ = nullptr;
    made_.clear();
    sourceChunks_ = 0;
    groupFirst_ = {};
}

const std::vector<std::int64_t>& ChunkedOrder::Before() const {
    if (!counted_) {
        // Holds one entry per chunk plus the total; for counts {3, 0, 5} it is {0, 3, 3, 8}.
        before_.resize(chunks_.size() + 1);
        std::int64_t r = 0;
        for (std::size_t i = 0; i < chunks_.size(); ++i) {
            before_[i] = r;
            r += static_cast<std::int64_t>(chunks_[i]->Count());
        }
        before_[chunks_.size()] = r;
        counted_ = true;
    }
    return before_;
}

void ChunkedOrder::Recounted(bool wasCounted, std::size_t from, std::int64_t delta) {
    // Patching is only valid when no chunk was added or removed. Example: inserting into chunk 1
    // of {0, 3, 3, 8} gives {0, 3, 4, 9}.
    if (!wasCounted || before_.size() != chunks_.size() + 1) return;
    for (std::size_t i = from; i < before_.size(); ++i)
        before_[i] += delta;
    counted_ = true;
}

std::int64_t ChunkedOrder::Rank(Pos p) const {
    if (source_ != nullptr)
        return static_cast<std::int64_t>(p.ChunkIndex < sourceChunks_ ? SourceFirst(p.ChunkIndex) : size_) +
               static_cast<std::int64_t>(p.Idx);
    // A chunk index past the end is clamped so that it yields the total row count.
    return Before()[std::min(p.ChunkIndex, chunks_.size())] + static_cast<std::int64_t>(p.Idx);
}

ChunkedOrder::Pos ChunkedOrder::FromRank(std::int64_t rank) const {
    if (rank < 0) return Begin();
    if (source_ != nullptr) {
        const std::size_t i = SourceChunkOf(static_cast<std::size_t>(rank));
        if (i >= sourceChunks_) return End();
        return {i, static_cast<std::size_t>(rank) - SourceFirst(i)};
    }
    const auto& before = Before();
    if (rank >= before.back()) return End();
    // The last chunk starting at or before the rank holds it (empty chunks start where the next one does).
    const auto it = std::upper_bound(before.begin(), before.end() - 1, rank);
    const auto i = static_cast<std::size_t>(it - before.begin()) - 1;
    return {i, static_cast<std::size_t>(rank - before[i])};
}

namespace {

// The entry of a run's row that left the order (an empty entry means: look in the run).
Chunk* Gone() {
    // Its address serves only as a marker that no real chunk can equal.
    static Chunk gone;
    return &gone;
}

} // namespace

Chunk* ChunkedOrder::ChunkOf(RowId id) const {
    if (rowChunk_ == nullptr) return nullptr;
    if (source_ != nullptr) {
        // Nothing changed yet: the ids are the ranks.
        const std::size_t i = SourceChunkOf(id);
        return i < sourceChunks_ ? &ChunkAt(i) : nullptr;
    }
    if (id < rowChunk_->size()) {
        Chunk* c = (*rowChunk_)[id];
        // A row's own entry wins over the runs; a null entry means the row was never written one
        // by one.
        if (c != nullptr) return c == Gone() ? nullptr : c;
    }
    const auto it =
        std::upper_bound(runs_.begin(), runs_.end(), id, [](RowId x, const Run& r) { return x < r.First; });
    if (it == runs_.begin()) return nullptr;
    const Run& r = *(it - 1);
    return id - r.First < r.Count ? r.Holder : nullptr;
}

void ChunkedOrder::Untrack(RowId id) {
    if (rowChunk_ == nullptr) return;
    if (id >= rowChunk_->size()) rowChunk_->resize(id + 1u);
    // When runs exist, a null entry would fall back to the run and still find the row, so Gone is
    // written instead.
    if (runs_.empty())
        rowChunk_->Reset(id);
    else
        rowChunk_->Slot(id) = Gone();
}

ChunkedOrder::Pos ChunkedOrder::Locate(RowId id) const {
    const Chunk* c = ChunkOf(id);
    if (c == nullptr) return End();
    // This fast path holds for a run or for ids still at their offset from Front; otherwise the
    // chunk's ids are searched one by one.
    if (c->Count() > 0 && c->Front() <= id && id - c->Front() < c->Count() && c->Id(id - c->Front()) == id)
        return {c->Index, id - c->Front()}; // a run, or ids still in their first order
    const auto& ids = c->Ids();
    const auto it = std::find(ids.begin(), ids.end(), id);
    if (it == ids.end()) return End();
    return {c->Index, static_cast<std::size_t>(it - ids.begin())};
}

void ChunkedOrder::Track(Chunk* c) {
    if (rowChunk_ == nullptr) return;
    if (c->Count() == 0) return;
    // Ids() writes out a run's ids, so the chunk stops being a run once it is tracked.
    const auto& ids = c->Ids();
    const RowId last = *std::max_element(ids.begin(), ids.end());
    if (last >= rowChunk_->size()) rowChunk_->resize(last + 1u);
    for (RowId id : c->Ids())
        rowChunk_->Slot(id) = c;
}

void ChunkedOrder::Reindex(std::size_t from) {
    for (std::size_t i = from; i < chunks_.size(); ++i)
        chunks_[i]->Index = i;
}

ChunkedOrder::Pos ChunkedOrder::Insert(Pos p, RowId id, Change& change) {
    MakeAll();
    // The counted state is captured before Changed clears it, so Recounted can patch the sums
    // instead of recounting.
    const bool wasCounted = counted_;
    Changed();
    ++size_;
    if (chunks_.empty()) {
        chunks_.push_back(std::make_unique<Chunk>());
        chunks_[0]->MutableIds().push_back(id);
        change.Touched = change.Added = chunks_[0].get();
        Track(change.Added);
        return {0, 0};
    }
    // End becomes one past the last id of the last chunk.
    if (IsEnd(p)) p = {chunks_.size() - 1, chunks_.back()->Count()};
    Chunk* c = chunks_[p.ChunkIndex].get();
    if (c->Count() < capacity_) {
        auto& ids = c->MutableIds();
        ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(p.Idx), id);
        change.Touched = c;
        // The chunk's other rows stay where they were: only the new one is noted.
        if (rowChunk_ != nullptr) {
            if (id >= rowChunk_->size()) rowChunk_->resize(id + 1u);
            rowChunk_->Slot(id) = c;
        }
        // The split path below skips this and leaves before_ to be rebuilt, because the number of
        // chunks changed.
        Recounted(wasCounted, p.ChunkIndex + 1, 1);
        return p;
    }
    auto fresh = std::make_unique<Chunk>();
    Chunk* added = fresh.get();
    if (p.Idx == c->Count() && p.ChunkIndex + 1 == chunks_.size()) {
        // Appending past a full last chunk: start a new one.
        added->MutableIds().push_back(id);
    } else {
        // Example: capacity 4, ids {a, b, c, d}, insert x at Idx 3. The old chunk keeps {a, b},
        // and the new one gets {c, d} with x inserted at 1, giving {c, x, d}.
        const std::size_t half = c->Count() / 2;
        auto& ids = c->MutableIds();
        auto& moved = added->MutableIds();
        moved.assign(ids.begin() + static_cast<std::ptrdiff_t>(half), ids.end());
        ids.resize(half);
        if (p.Idx <= half)
            ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(p.Idx), id);
        else
            moved.insert(moved.begin() + static_cast<std::ptrdiff_t>(p.Idx - half), id);
    }
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(p.ChunkIndex + 1), std::move(fresh));
    Reindex(p.ChunkIndex + 1);
    change.Touched = c;
    change.Added = added;
    // The ids that moved to the new chunk need their entries rewritten; retracking the old chunk
    // also writes out its run.
    Track(c);
    Track(added);
    // Where the id ended up.
    for (std::size_t k = 0; k < c->Count(); ++k)
        if (c->Id(k) == id) return {c->Index, k};
    for (std::size_t k = 0; k < added->Count(); ++k)
        if (added->Id(k) == id) return {added->Index, k};
    return End();
}

void ChunkedOrder::Erase(Pos p, Change& change) {
    MakeAll();
    const bool wasCounted = counted_;
    Changed();
    Chunk* c = chunks_[p.ChunkIndex].get();
    // The row is untracked before its id is erased, while the id can still be read.
    Untrack(c->Id(p.Idx));
    auto& ids = c->MutableIds();
    ids.erase(ids.begin() + static_cast<std::ptrdiff_t>(p.Idx));
    --size_;
    change.Touched = c;
    if (c->Count() == 0) {
        // The emptied chunk is handed to the caller so its block can be freed; later chunks are
        // renumbered.
        change.Removed = std::move(chunks_[p.ChunkIndex]);
        chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(p.ChunkIndex));
        Reindex(p.ChunkIndex);
        change.Touched = nullptr;
        return;
    }
    Recounted(wasCounted, p.ChunkIndex + 1, -1);
}

void ChunkedOrder::ReplaceIds(std::size_t chunkIndex, std::vector<RowId> ids) {
    MakeAll();
    const bool wasCounted = counted_;
    Changed();
    Chunk* c = chunks_[chunkIndex].get();
    for (RowId id : c->Ids())
        if (ChunkOf(id) == c) Untrack(id);
    // Example: replacing 5 ids with 3 gives delta -2 for the later chunks and for the total.
    const auto delta = static_cast<std::int64_t>(ids.size()) - static_cast<std::int64_t>(c->Count());
    size_ = size_ - c->Count() + ids.size();
    c->SetIds(std::move(ids));
    Track(c);
    Recounted(wasCounted, chunkIndex + 1, delta);
}

Chunk* ChunkedOrder::AppendChunk(std::vector<RowId> ids, std::uint16_t block) {
    MakeAll();
    const bool wasCounted = counted_;
    Changed();
    auto c = std::make_unique<Chunk>();
    c->SetIds(std::move(ids));
    c->Block = block;
    c->Index = chunks_.size();
    size_ += c->Count();
    Chunk* raw = c.get();
    chunks_.push_back(std::move(c));
    Track(raw);
    // Extends complete prefix sums by one entry instead of recounting every chunk.
    if (wasCounted && before_.size() == chunks_.size()) {
        before_.push_back(before_.back() + static_cast<std::int64_t>(raw->Count()));
        counted_ = true;
    }
    return raw;
}

void ChunkedOrder::Clear() {
    Changed();
    source_ = nullptr;
    made_.clear();
    sourceChunks_ = 0;
    groupFirst_ = {};
    chunks_.clear();
    runs_.clear();
    size_ = 0;
    // The tracking array is emptied but stays attached, including an array owned by the order.
    if (rowChunk_ != nullptr) rowChunk_->clear();
}

} // namespace engine
