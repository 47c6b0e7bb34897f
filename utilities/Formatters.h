#pragma once

#include <QString>

#include <cstdint>

// Trims characters up to the blank (controls included) at both ends, as the
// system's texts have always been trimmed.
QString TrimBlanks(const QString& text);

// The tens and units digits of n: 07 for 7, 23 for 123.
QString ZeroPad2(std::int64_t n);
// The last eight decimal digits of n with leading zeros.
QString ZeroPad8(std::int64_t n);

// count characters, the i-th with the code of the i-th byte.
QString BytesToStr(const std::uint8_t* bytes, int count);

// True when the text is not a dotted IPv4 address in the accepted form: four
// decimal parts below 256, no leading zeros except a part that is 0 (the
// first part never begins with 0), nothing else, not even blanks.
bool IsInvalidIPv4(const QString& text);
