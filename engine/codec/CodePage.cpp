#include "engine/codec/CodePage.h"

#include "base/Cp1250.h"
#include "base/Exceptions.h"
#include "base/SingleByteCodePage.h"
#include "base/Utf8.h"

#include <array>
#include <cerrno>
#include <iconv.h>
#include <locale.h>
#include <map>
#include <memory>
#include <mutex>
#include <wctype.h>

namespace engine::codec {

// What the C library tells of a code page once, kept for the whole run. A code page of one byte a
// character whose first half is ASCII (every Windows and most DOS code pages) is converted by a table of
// its upper half, as 1250 is; any other (several bytes a character, or a first half of other characters)
// by iconv for every text.
struct CodePageTables {
    std::string Name; // the C library's name
    bool ByTable = false;
    base::HighHalf High{};
    unsigned char Upper[256]{};
};

namespace {

const iconv_t NoDescriptor = reinterpret_cast<iconv_t>(-1);

std::string IconvName(int number) {
    return "CP" + std::to_string(number);
}

// One byte decoded: 1 with its code point, 0 when the code page leaves it undefined, -1 when it only
// starts a character of several bytes.
int DecodeByte(iconv_t cd, unsigned char byte, char32_t& out) {
    char in[1] = {static_cast<char>(byte)};
    unsigned char buf[16];
    char* ip = in;
    std::size_t il = 1;
    char* op = reinterpret_cast<char*>(buf);
    std::size_t ol = sizeof buf;
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (::iconv(cd, &ip, &il, &op, &ol) == static_cast<std::size_t>(-1)) return errno == EINVAL ? -1 : 0;
    ::iconv(cd, nullptr, nullptr, &op, &ol); // a code page that waits for combining marks gives it now
    if (sizeof buf - ol != 4) return 0;
    out =
        static_cast<char32_t>(buf[0] | buf[1] << 8 | buf[2] << 16 | static_cast<std::uint32_t>(buf[3]) << 24);
    return 1;
}

char32_t UpperCodePoint(char32_t cp) {
    static const locale_t unicode = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (cp < 0x80) return cp >= 'a' && cp <= 'z' ? cp - 32 : cp;
    if (unicode == static_cast<locale_t>(nullptr)) return cp;
    return static_cast<char32_t>(::towupper_l(static_cast<wint_t>(cp), unicode));
}

std::unique_ptr<CodePageTables> Examine(int number) {
    const std::string name = IconvName(number);
    const iconv_t cd = ::iconv_open("UTF-32LE", name.c_str());
    if (cd == NoDescriptor) return nullptr;
    auto t = std::make_unique<CodePageTables>();
    t->Name = name;
    t->ByTable = true;
    for (int b = 0; b < 256; ++b) {
        char32_t cp = 0;
        const int r = DecodeByte(cd, static_cast<unsigned char>(b), cp);
        if (b < 0x80 ? r != 1 || cp != static_cast<char32_t>(b) : r < 0) t->ByTable = false;
        if (b >= 0x80 && r == 1) t->High[b - 0x80] = static_cast<char16_t>(cp > 0xFFFF ? 0 : cp);
    }
    ::iconv_close(cd);
    for (int b = 0; b < 256; ++b) {
        t->Upper[b] = static_cast<unsigned char>(b >= 'a' && b <= 'z' ? b - 32 : b);
        if (!t->ByTable || b < 0x80 || t->High[b - 0x80] == 0) continue;
        const int upper = base::SingleByteOf(UpperCodePoint(t->High[b - 0x80]), t->High);
        if (upper >= 0) t->Upper[b] = static_cast<unsigned char>(upper);
    }
    return t;
}

// The tables of a code page, made at its first use; null when the C library does not convert it.
const CodePageTables* TablesOf(int number) {
    static std::mutex lock;
    static std::map<int, std::unique_ptr<CodePageTables>> made;
    const std::lock_guard<std::mutex> guard(lock);
    auto it = made.find(number);
    if (it == made.end()) it = made.emplace(number, Examine(number)).first;
    return it->second.get();
}

const unsigned char* Cp1250UpperTable() {
    static const auto table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[b] = base::Cp1250Upper(static_cast<unsigned char>(b));
        return t;
    }();
    return table.data();
}

// This thread's iconv descriptor between a code page and UTF-8 (a descriptor keeps state while it works).
iconv_t Descriptor(const CodePageTables& t, bool toUtf8) {
    struct Open {
        std::map<std::pair<const CodePageTables*, bool>, iconv_t> Descriptors;
        ~Open() {
            for (auto& [key, cd] : Descriptors)
                ::iconv_close(cd);
        }
    };
    thread_local Open open;
    iconv_t& cd = open.Descriptors[{&t, toUtf8}];
    if (cd == nullptr) {
        cd = toUtf8 ? ::iconv_open("UTF-8", t.Name.c_str()) : ::iconv_open(t.Name.c_str(), "UTF-8");
        if (cd == NoDescriptor) {
            cd = nullptr;
            throw base::Exception("Kodna stranica " + t.Name.substr(2) + " se ne može pretvoriti");
        }
    }
    ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
}

// Converts as much of `in` as goes: 0 when all of it did; else the error (EILSEQ, or EINVAL for a character
// cut off by the end) with `in` at the first byte that did not.
int Convert(iconv_t cd, std::string_view& in, std::string& out) {
    char* ip = const_cast<char*>(in.data());
    std::size_t il = in.size();
    for (;;) {
        const std::size_t used = out.size();
        out.resize(used + il * 4 + 16);
        char* op = out.data() + used;
        std::size_t ol = out.size() - used;
        const std::size_t r = ::iconv(cd, &ip, &il, &op, &ol);
        const int error = errno;
        out.resize(out.size() - ol);
        in = std::string_view(ip, il);
        if (r != static_cast<std::size_t>(-1)) {
            out.resize(out.size() + 16);
            op = out.data() + out.size() - 16;
            ol = 16;
            ::iconv(cd, nullptr, nullptr, &op, &ol);
            out.resize(out.size() - ol);
            return 0;
        }
        if (error != E2BIG) return error;
    }
}

} // namespace

CodePage::CodePage(int number) : number_(number) {
    if (number == 1250) {
        upper_ = Cp1250UpperTable();
        return;
    }
    tables_ = TablesOf(number);
    if (tables_ == nullptr)
        throw base::Exception("Kodna stranica " + std::to_string(number) + " se ne može pretvoriti");
    upper_ = tables_->Upper;
}

bool CodePage::Converts(int number) {
    return number == 1250 || TablesOf(number) != nullptr;
}

std::string CodePage::ToUtf8(std::string_view bytes) const {
    if (tables_ == nullptr) return base::Cp1250ToUtf8(bytes);
    if (tables_->ByTable) return base::SingleByteToUtf8(bytes, tables_->High);
    const iconv_t cd = Descriptor(*tables_, true);
    std::string out;
    out.reserve(bytes.size() * 2);
    while (Convert(cd, bytes, out) != 0) {
        // A byte that starts no character of the code page reads as the replacement character.
        base::AppendUtf8(out, base::ReplacementCharacter);
        bytes.remove_prefix(1);
        ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
}

std::string CodePage::FromUtf8(std::string_view utf8) const {
    if (tables_ == nullptr) return base::Utf8ToCp1250(utf8);
    std::string_view refused;
    std::string bytes;
    if (tables_->ByTable) {
        base::SingleByteText text = base::Utf8ToSingleByte(utf8, tables_->High);
        refused = text.Refused;
        bytes = std::move(text.Bytes);
    } else {
        std::string_view rest = utf8;
        if (Convert(Descriptor(*tables_, false), rest, bytes) != 0) {
            std::size_t end = 0;
            base::NextCodePoint(rest, end);
            refused = rest.substr(0, end);
        }
    }
    if (!refused.empty())
        throw base::Exception("Znak \"" + std::string(refused) +
                              "\" ne može se spremiti (nije u kodnoj stranici " + std::to_string(number_) +
                              ")");
    return bytes;
}

std::size_t CodePage::Fit(std::string_view bytes, std::size_t limit) const {
    if (bytes.size() <= limit) return bytes.size();
    if (tables_ == nullptr || tables_->ByTable) return limit;
    // Character by character: each is the shortest run of bytes that converts on its own.
    const iconv_t cd = Descriptor(*tables_, true);
    std::size_t at = 0;
    while (at < limit) {
        std::size_t length = 1;
        for (std::size_t n = 1; n <= 4 && at + n <= bytes.size(); ++n) {
            std::string_view one = bytes.substr(at, n);
            std::string out;
            ::iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const int error = Convert(cd, one, out);
            if (error == 0) {
                length = n;
                break;
            }
            if (error != EINVAL) break; // no character starts here: the byte stands alone
        }
        if (at + length > limit) break;
        at += length;
    }
    return at;
}

} // namespace engine::codec
