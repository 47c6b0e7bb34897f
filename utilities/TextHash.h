#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <cstdint>

// Hashes of texts for lookup tables, to use instead of Qt's qHash in hot
// lookups. Where the processor has AES, Qt hashes a text of fewer than eight
// 16-bit units through it, and on some machines that costs over 100 ns a
// call (against some 5 ns for a longer text): more than all the rest of a
// cached settings read or of matching a language file's line. These take four
// units a step and cost the same on every host.
//
// For std::unordered_map and std::unordered_set keyed by QString, the
// hasher and equality types below also look up a QStringView without
// making a QString of it.
namespace texthash {

// A hash of the text's 16-bit units.
std::size_t HashUnits(QStringView text, std::uint64_t seed = 0);

// HashUnits(text.toLower()) and HashUnits(text.toUpper()), without making
// that text where it is ASCII (letter case as Qt's toLower and toUpper see
// it, including the rare characters whose case changes their length).
std::size_t HashLower(QStringView text, std::uint64_t seed = 0);
std::size_t HashUpper(QStringView text, std::uint64_t seed = 0);

// Whether a.toLower() == b.toLower(), making neither where both are ASCII.
bool EqualLower(QStringView a, QStringView b);

// Mixes a further hash into a hash, for keys of several texts.
std::size_t Combine(std::size_t hash, std::size_t more);

struct UnitsHash {
    using is_transparent = void;
    std::size_t operator()(QStringView text) const { return HashUnits(text); }
};
struct UnitsEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return a == b; }
};

// Keys that match without regard to letter case (as toLower sees it).
struct LowerHash {
    using is_transparent = void;
    std::size_t operator()(QStringView text) const { return HashLower(text); }
};
struct LowerEqual {
    using is_transparent = void;
    bool operator()(QStringView a, QStringView b) const { return EqualLower(a, b); }
};

} // namespace texthash
