#pragma once
// The article's bar code as it is typed: a code whose check digit is wrong, or that lacks its manufacturer's
// prefix and length, is refused before it is stored.

#include "fw/db/DataSet.h"

namespace registers {

// The messages of a refused bar code.
inline constexpr const char* BarCodeRefused = "Bar kod ne prolazi kontrolu";
inline constexpr const char* BarCodeNotMakers = "Bar kod ne odgovara osnovi i veličini bar koda proizvođača";

// Throws with one of the messages above when the article row's bar code fails: an empty code passes; any
// other must pass the check digit, and where the manufacturer (a "FIRME.DB" row, may be absent or empty) has
// a bar-code base, begin with it and have the manufacturer's length.
void CheckArticleBarCode(const fw::TDataSet& article, const fw::TDataSet* maker);
// Checks every change of the bar code of an open article table against its manufacturer's row.
void WatchArticleBarCode(fw::TDataSet& article, const fw::TDataSet* maker);

} // namespace registers
