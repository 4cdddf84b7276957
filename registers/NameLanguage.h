#pragma once
// A name typed in a language nobody set cannot be stored: the first try says where the language is set and
// keeps the text in the edit; the same text given again is left behind, so the cursor goes on.

#include <string>

namespace fw {
class TDataSet;
} // namespace fw

namespace registers {

// Why a name per language is refused, and where the missing language is set.
inline constexpr const char* NoOwnLanguageText =
    "Naziv nije upisan: vaše poduzeće nema upisan jezik.\r\nUpišite ga u Šifarniku partnera, u polje "
    "\"Jezik\" "
    "vašeg poduzeća.";
inline constexpr const char* NoSupplierLanguageText =
    "Naziv nije upisan: dobavljač nema upisan jezik.\r\nUpišite ga u Šifarniku partnera, u polje \"Jezik\" "
    "dobavljača.";

class NameWithoutLanguage {
public:
    // Refuses the name nameTable holds (its edit is dropped): the first time it says why, own naming the
    // company's language, and throws kit::RefusedKeepingText; given again, it returns quietly.
    void Refuse(fw::TDataSet* nameTable, bool own);
    // A name was stored: the next refusal is told again.
    void Forget() { table_ = nullptr; }

private:
    const fw::TDataSet* table_ = nullptr;
    std::string name_;
};

} // namespace registers
