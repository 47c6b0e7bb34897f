#pragma once

// The customisation file's format as a whole: where it is looked for, how
// its texts are enciphered, and how one is written (the OEM tool and the
// tests make theirs the same way).

#include "customisation/CustomVarName.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <cstdint>
#include <optional>

namespace customfile {

inline constexpr const char* FileName = "VexCustomFile.dat";

// The second place searched: the system-wide folder that stands for the
// Windows folder, with the file name.
QString SystemWideCustomFile();

// A text of the file is the plain text enciphered with the fixed key as
// hexadecimal digits; a text that is not hexadecimal is taken as it is.
// The key is the installation's cipher key unless one is given.
QString DecipherText(const QString& stored);
QString DecipherText(const QString& stored, const QString& key);
QString EncipherText(const QString& plain);

// Builds a customisation file entry by entry, in the order added.
class TCustomFileWriter {
public:
    // Only character codes 1 to 255 survive the cipher; false otherwise.
    bool AddText(int code, const QString& plain);
    void AddColor(int code, std::int32_t color);
    void AddData(int code, const QByteArray& data);

    int Count() const { return int(m_entries.size()); }
    // The whole file: N, the index, the data area. Empty when there are
    // more entries than the file's count can hold.
    QByteArray Build() const;
    // Writes atomically; false with a message on failure.
    bool Save(const QString& path, QString* error = nullptr) const;

private:
    struct Entry {
        int code;
        QByteArray data;
    };
    QVector<Entry> m_entries;
};

// The readable description an OEM writes, one setting a line:
//
//   # comment
//   Name = Example Ltd                  (display name, enumerator or code)
//   Color Title begin = $00D68759       ($BBGGRR as stored, #RRGGBB, or decimal)
//   cvnSmallBackground = pictures/small.jpg   (file, relative to the description)
//   22 = file:icons/blink.bmp           (file: or text: sets the kind)
//
// Texts, colours and pictures follow the code's kind; codes the program
// keeps as data take a file. Returns the file's bytes, or nothing with a
// message naming the line.
std::optional<QByteArray> BuildFromDescription(const QString& description, const QString& baseFolder, QString* error);

// The code a name in a description stands for, or -1.
int CodeFromName(const QString& name);

} // namespace customfile
