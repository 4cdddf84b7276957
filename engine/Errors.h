#pragma once
// The engine's messages: short Croatian texts naming the table file.

#include "engine/Engine.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

[[noreturn]] inline void ThrowDamaged(const std::string& fileName) {
    throw DamagedFile("Datoteka " + fileName + " je oštećena");
}
// Tables this program does not read, told as what they are.
[[noreturn]] inline void ThrowOlderFormat(const std::string& fileName, int version) {
    throw UnreadableTable("Tablica " + fileName + " je u starijem obliku Paradoxa (" +
                          (version == 3 ? "3.0" : "3.5") + "), koji program ne čita");
}
[[noreturn]] inline void ThrowPassword(const std::string& fileName) {
    throw UnreadableTable("Tablica " + fileName +
                          " je zaštićena lozinkom, a program ne čita zaštićene tablice");
}
[[noreturn]] inline void ThrowCodePage(const std::string& fileName, int codePage) {
    throw UnreadableTable("Tablica " + fileName + " je u kodnoj stranici " + std::to_string(codePage) +
                          ", koju program ne čita");
}
// Keys stored in another program's collation of letters, which the engine cannot search: the table check
// rebuilds such a table in the engine's order.
[[noreturn]] inline void ThrowForeignOrder(const std::string& fileName, const std::string& sortOrder) {
    throw DamagedFile("Tablica " + fileName + " slaže ključeve redoslijedom \"" + sortOrder +
                      "\", koji program ne zna");
}
[[noreturn]] inline void ThrowBusy(const std::string& fileName) {
    throw TableBusy("Tablica " + fileName + " je zauzeta");
}
[[noreturn]] inline void ThrowLocked(const std::string& fileName) {
    throw RecordLocked("Slog je zaključan (" + fileName + ")");
}
// A table file this station may not write: no change of it can start.
[[noreturn]] inline void ThrowReadOnly(const std::string& fileName) {
    throw Error("Tablica " + fileName + " je samo za čitanje");
}
// One of the table's other files (its index, its memo file) may not be written.
[[noreturn]] inline void ThrowReadOnly(const std::string& tableName, const std::string& fileName) {
    if (fileName.empty() || fileName == tableName) ThrowReadOnly(tableName);
    throw Error("Datoteka " + fileName + " tablice " + tableName + " je samo za čitanje");
}
// The table's files were deleted or replaced under this open (another station, a restore): what it has
// open is no longer the table, and nothing may be written into it.
[[noreturn]] inline void ThrowReplaced(const std::string& fileName) {
    throw Error("Datoteka tablice " + fileName + " više ne postoji ili je zamijenjena");
}
[[noreturn]] inline void ThrowKeyViolation(const std::string& fileName) {
    throw KeyViolation("Ključ već postoji (" + fileName + ")");
}
[[noreturn]] inline void ThrowMissing(const std::string& fileName) {
    throw MissingTable("Tablica " + fileName + " ne postoji");
}
// A failed system call on a file of the table.
[[noreturn]] void ThrowIo(const std::string& fileName, int err);
// The len bytes at offset of a table file; a file that ends before them is damaged.
std::string ReadBytes(int fd, std::uint64_t offset, std::size_t len, const std::string& name);
void ReadBytesInto(int fd, std::uint64_t offset, std::size_t len, const std::string& name, std::string& into);

} // namespace engine
