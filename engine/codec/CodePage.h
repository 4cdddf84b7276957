#pragma once
// Text in the table files, in the code page the table's header names: 1250 for the tables this program
// writes (converted by base's own table), any other that the C library converts (iconv) for tables written
// elsewhere, read and written in their own code page.

#include <string>
#include <string_view>

namespace engine::codec {

struct CodePageTables;

class CodePage {
public:
    // Throws base::Exception for a code page that Converts refuses.
    explicit CodePage(int number);
    // Whether the program reads and writes text in this code page.
    static bool Converts(int number);

    int Number() const { return number_; }
    std::string ToUtf8(std::string_view bytes) const;
    // Throws base::Exception naming the first character the code page cannot hold, and the code page.
    std::string FromUtf8(std::string_view utf8) const;
    // The longest start of encoded text that takes at most `limit` bytes and ends with a whole character.
    std::size_t Fit(std::string_view bytes, std::size_t limit) const;
    // Upper case of a byte, used by case-insensitive keys (a byte of a character of several bytes stays).
    unsigned char Upper(unsigned char byte) const { return upper_[byte]; }

private:
    int number_;
    const CodePageTables* tables_ = nullptr; // null for 1250 (base does it)
    const unsigned char* upper_ = nullptr;
};

} // namespace engine::codec
