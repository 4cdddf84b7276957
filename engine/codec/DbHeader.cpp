/*
 * Reads, checks, builds and updates the header of a table file, whose fixed part runs to 0x78 and
 * whose variable part follows it. ParseDbHeader reads the fixed values and rejects any that
 * disagree with each other or with the file's size. It then walks the variable part in order:
 * field layouts, pointer slots, table name, field names, field numbers, sort-order ID and, for
 * some file types, an index name. Field names pass through CodePage, so a code page it cannot
 * convert is refused before any name is read. BuildDbHeader lays out the same parts and leaves the
 * values that change with the rows to PatchDbHeader, so both write those values at the same
 * offsets.
 */
#include "engine/codec/DbHeader.h"

#include "engine/codec/Bytes.h"
#include "engine/Errors.h"

#include <cstring>

namespace engine::codec {
namespace {

int TableNameArea(std::uint8_t version) {
    // The table-name area is 261 bytes from version 0x0C on and 79 before; the parser and the
    // builder both skip it by this size.
    return version >= 0x0C ? 261 : 79;
}

// A NUL-terminated string starting at pos, not running past end.
bool ReadCString(const std::string& b, std::size_t& pos, std::size_t end, std::string& out) {
    const std::size_t stop = b.find('\0', pos);
    // A string whose NUL lies at or past `end` fails and leaves `pos` unchanged.
    if (stop == std::string::npos || stop >= end) return false;
    out = b.substr(pos, stop - pos);
    pos = stop + 1;
    return true;
}

// A Paradox 3.0 or 3.5 header: its field list follows the fixed part at once (no data-file part), and the
// fields' sizes add up to the record's. Anything else with those version bytes is a damaged header.
bool OlderFormatHolds(const std::string& b) {
    const auto* p = Bytes(b);
    const int numFields = GetU16(p + 0x21);
    // Three fields, for example, need bytes 0x58 through 0x5D inside the header read.
    if (numFields < 1 || numFields > 255 || 0x58 + 2u * numFields > b.size()) return false;
    int sum = 0;
    for (int i = 0; i < numFields; ++i) {
        FieldLayout f;
        if (!LayoutFromFile(p[0x58 + 2 * i], p[0x58 + 2 * i + 1], f)) return false;
        sum += f.Bytes;
    }
    return sum == GetU16(p);
}

} // namespace

std::uint8_t BlockKbForRecord(int recordSize) {
    // A record of 100 bytes, for example, gets 3 KB blocks.
    if (recordSize < 80) return 2;
    if (recordSize < 140) return 3;
    return 16;
}

DbHeader ParseDbHeader(const std::string& b, std::uint64_t fileSize, const std::string& fileName) {
    // 0x78 is where the variable part begins, so anything shorter cannot hold a fixed part.
    if (b.size() < 0x78 || fileSize < 0x78) ThrowDamaged(fileName);
    const auto* p = Bytes(b);
    DbHeader h;
    h.RecordSize = GetU16(p + 0x00);
    h.HeaderSize = GetU16(p + 0x02);
    h.FileType = p[0x04];
    h.BlockKb = p[0x05];
    h.NumRecords = GetU32(p + 0x06);
    h.UsedBlocks = GetU16(p + 0x0A);
    h.FileBlocks = GetU16(p + 0x0C);
    h.FirstBlock = GetU16(p + 0x0E);
    h.LastBlock = GetU16(p + 0x10);
    h.IndexFieldNumber = p[0x15];
    const int numFields = GetU16(p + 0x21);
    h.KeyFields = GetU16(p + 0x23);
    h.SortOrderByte = p[0x29];
    h.Version = p[0x39];
    h.AutoInc = GetU32(p + 0x49);
    h.ChangeCount = p[0x2D];
    h.FirstFreeBlock = GetU16(p + 0x4D);
    h.CodePage = GetU16(p + 0x6A);

    // Versions 3 and 4 never return: the header is either the older format or damaged.
    if (h.Version == 3 || h.Version == 4) {
        if (OlderFormatHolds(b)) ThrowOlderFormat(fileName, h.Version);
        ThrowDamaged(fileName);
    }
    const bool known = h.FileType == 0 || h.FileType == 2 || h.FileType == 3 || h.FileType == 5 ||
                       h.FileType == 6 || h.FileType == 8;
    if (!known || h.Version < 5 || h.Version > 0x0C) ThrowDamaged(fileName);
    if (h.HeaderSize < HeaderBytes || h.HeaderSize % HeaderBytes != 0 || h.HeaderSize > b.size() ||
        h.HeaderSize > fileSize)
        ThrowDamaged(fileName);
    if (h.BlockKb < 1 || h.BlockKb > 32) ThrowDamaged(fileName);
    if (numFields < 1 || numFields > 255 || h.KeyFields > numFields) ThrowDamaged(fileName);
    // Each block starts with 6 bytes of its own, so 2 KB blocks hold records of at most 2042
    // bytes.
    if (h.RecordSize < 1 || h.RecordSize > h.BlockSize() - 6) ThrowDamaged(fileName);
    // Another program may leave the file ending inside its last block: the block's header at least is in it
    // (the rows it counts are checked against the file's end as the rows are read).
    if (h.FileBlocks > 0 &&
        fileSize < h.HeaderSize + static_cast<std::uint64_t>(h.FileBlocks - 1) * h.BlockSize() + 6)
        ThrowDamaged(fileName);
    // A first block of 0 is allowed only when the file has no blocks.
    if (h.FirstBlock > h.FileBlocks || h.LastBlock > h.FileBlocks || h.UsedBlocks > h.FileBlocks ||
        (h.FileBlocks > 0 && h.FirstBlock == 0))
        ThrowDamaged(fileName);
    // With two 2 KB blocks and 100-byte records, (2048 - 6) / 100 = 20 rows fit in each block, so
    // at most 40 rows.
    if (h.NumRecords > static_cast<std::uint64_t>(h.FileBlocks) * h.RecordsPerBlock()) ThrowDamaged(fileName);
    // The rows of a table protected by a password are scrambled; its header is not.
    if (GetU32(p + 0x5C) != 0) ThrowPassword(fileName);

    // Variable part: field info, table-name ptr, field-name ptrs, table name, names, numbers, sort-order ID.
    const std::size_t end = h.HeaderSize;
    std::size_t pos = 0x78;
    // With three fields and version 0x0C, the fixed-size parts end at 0x78 + 6 + 4 + 12 + 261 =
    // 403, which must not pass HeaderSize.
    if (pos + 2 * numFields + 4 + 4 * numFields + TableNameArea(h.Version) > end) ThrowDamaged(fileName);
    int offset = 0;
    for (int i = 0; i < numFields; ++i) {
        FieldLayout f;
        if (!LayoutFromFile(p[pos + 2 * i], p[pos + 2 * i + 1], f)) ThrowDamaged(fileName);
        // Offsets add up the sizes of the fields before: sizes 4 and 10 give offsets 0 and 4.
        f.Offset = offset;
        offset += f.Bytes;
        h.Fields.push_back(f);
    }
    if (offset != h.RecordSize) ThrowDamaged(fileName);
    // This skips the field layouts, the 4-byte table-name pointer and one 4-byte pointer per
    // field.
    pos += 2 * numFields + 4 + 4 * numFields;
    {
        std::size_t namePos = pos;
        std::string tableName;
        // A table name with no NUL inside its area is left empty; the header still counts as
        // whole.
        if (ReadCString(b, namePos, pos + TableNameArea(h.Version), tableName)) h.TableName = tableName;
    }
    pos += TableNameArea(h.Version);
    // Before any text is read in a code page the program would read wrongly.
    if (!CodePage::Converts(h.CodePage)) ThrowCodePage(fileName, h.CodePage);
    const CodePage cp(h.CodePage);
    for (auto& f : h.Fields) {
        std::string name;
        if (!ReadCString(b, pos, end, name)) ThrowDamaged(fileName);
        // Field names are kept in UTF-8 from here on.
        f.Desc.Name = cp.ToUtf8(name);
    }
    if (pos + 2 * numFields > end) ThrowDamaged(fileName);
    for (int i = 0; i < numFields; ++i)
        h.FieldNumbers.push_back(GetU16(p + pos + 2 * i));
    pos += 2 * numFields;
    if (!ReadCString(b, pos, end, h.SortOrderId)) ThrowDamaged(fileName);
    if (h.FileType == 6 || h.FileType == 8) {
        std::string name;
        // A missing index name is not treated as damage.
        if (ReadCString(b, pos, end, name)) h.IndexName = cp.ToUtf8(name);
    }
    return h;
}

std::string BuildDbHeader(const DbHeader& h) {
    // Zero fill puts the NUL after each string written below, and leaves the pointer slots empty;
    // HeaderSize must be large enough for every part.
    std::string b(h.HeaderSize, '\0');
    auto* p = Bytes(b);
    const int n = static_cast<int>(h.Fields.size());
    p[0x14] = 0;
    PutU16(p + 0x21, static_cast<std::uint16_t>(n));
    PutU32(p + 0x25, 0xFF00FF00u);
    p[0x29] = h.SortOrderByte;
    p[0x2E] = 1;
    p[0x39] = h.Version;
    p[0x3E] = 0x1F;
    p[0x3F] = 0x0F;
    p[0x56] = 0x20;
    PutU16(p + 0x58, 0x0100 | h.Version);
    PutU16(p + 0x5A, 0x0100 | h.Version);
    PutU16(p + 0x64, static_cast<std::uint16_t>(n + 1));
    PutU16(p + 0x6A, h.CodePage);
    p[0x6C] = 1;
    p[0x6D] = 1;
    PutU16(p + 0x70, 1);
    p[0x12] = 3;

    const CodePage cp(h.CodePage);
    std::size_t pos = 0x78;
    for (int i = 0; i < n; ++i) {
        p[pos++] = h.Fields[i].Code;
        p[pos++] = h.Fields[i].SizeByte;
    }
    pos += 4 + 4 * n;
    std::memcpy(p + pos, h.TableName.data(), std::min<std::size_t>(h.TableName.size(), 260));
    pos += TableNameArea(h.Version);
    for (const auto& f : h.Fields) {
        // This throws when a field name holds a character the code page cannot store.
        const std::string name = cp.FromUtf8(f.Desc.Name);
        std::memcpy(p + pos, name.data(), name.size());
        pos += name.size() + 1;
    }
    // These three values record, counted from 0x58, where the field numbers start and where the
    // sort-order ID starts, and then the absolute end of the variable part.
    PutU16(p + 0x66, static_cast<std::uint16_t>(pos - 0x58));
    for (int i = 0; i < n; ++i, pos += 2)
        PutU16(p + pos, static_cast<std::uint16_t>(i + 1));
    PutU16(p + 0x6E, static_cast<std::uint16_t>(pos - 0x58));
    std::memcpy(p + pos, h.SortOrderId.data(), h.SortOrderId.size());
    pos += h.SortOrderId.size() + 1;
    PutU16(p + 0x51, static_cast<std::uint16_t>(pos));
    // PatchDbHeader fills the row-dependent values, including the second copy of FileBlocks at
    // 0x3A.
    PatchDbHeader(b, h);
    return b;
}

int DbHeader::IdentityBytes() const {
    // An unkeyed table tells its rows apart by the whole record.
    if (KeyFields == 0) return RecordSize;
    int n = 0;
    for (int i = 0; i < KeyFields; ++i)
        n += Fields[i].Bytes;
    return n;
}

IndexDesc DbHeader::PrimaryIndex() const {
    IndexDesc p;
    for (int i = 0; i < KeyFields; ++i)
        p.FieldsText += (i ? ";" : "") + Fields[i].Desc.Name;
    p.Primary = p.Unique = true;
    return p;
}

void PatchDbHeader(std::string& b, const DbHeader& h) {
    // Only these offsets are written; every other byte of a header written by another program
    // stays as it was.
    auto* p = Bytes(b);
    PutU16(p + 0x00, h.RecordSize);
    PutU16(p + 0x02, h.HeaderSize);
    p[0x04] = h.FileType;
    p[0x05] = h.BlockKb;
    PutU32(p + 0x06, h.NumRecords);
    PutU16(p + 0x0A, h.UsedBlocks);
    PutU16(p + 0x0C, h.FileBlocks);
    PutU16(p + 0x0E, h.FirstBlock);
    PutU16(p + 0x10, h.LastBlock);
    PutU16(p + 0x23, h.KeyFields);
    PutU16(p + 0x3A, h.FileBlocks);
    PutU32(p + 0x49, h.AutoInc);
    p[0x2D] = h.ChangeCount;
    PutU16(p + 0x4D, h.FirstFreeBlock);
}

} // namespace engine::codec
