#pragma once

// The texts of trace entries: how a text goes into an entry's field, how an
// entry becomes a line, and in which order the lines of a ring come out.
// Everything here reads rings from any source, damaged or foreign files
// included, without reading past a field or trusting a count.

#include "utilities/TraceEntrys.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>

// Writes the text as UTF-8 into a field of `size` bytes: at most size - 1
// bytes, never cutting a character in two, and zeros up to the end.
void EncodeTraceText(char* field, std::size_t size, QStringView text);

// The text of a field: its bytes up to the first zero or its end, as UTF-8.
QString DecodeTraceText(const char* field, std::size_t size);

// The time of an entry as "yyyy.MM.dd  hh:mm:ss:zzz"; a value that is no
// time of the years 1 to 9999 (damage) gives "0000.00.00  00:00:00:000".
QString FormatTraceTime(double time);

// One line: number, time, module name, object name, message.
QString TraceLine(const TEntry& entry);

// The slots (1..3000) that hold entries, oldest first: 1 to Count while the
// ring fills, then from the slot after LineNr round to LineNr. A slot with
// number 0 holds no entry (an interrupted write) and is left out.
QList<int> TraceSlotsInOrder(const TTraceEntrys& list);

// The lines of all entries, oldest first.
QStringList TraceLines(const TTraceEntrys& list);
