#pragma once

// The names of each trace type's ring: mapping, mutex and event names and
// the log file. They are an interface between processes and stay fixed.

#include "utilities/TracerTyp.h"

#include <QString>

struct TTraceNames {
    QString Buffer;
    QString Mutex;
    QString Event;
    QString LogFile; // file name in the tracer's folder; empty for tNone and tCustomLog
};

// Empty names for tNone and for values outside the enumeration.
TTraceNames TraceNamesOf(TTracerTyp typ);

// The folder of the log files of the suite's modules (tpCommonProgFiles),
// with a trailing separator: the company data folder, or the log folder
// that FOCIMO_IPC_DIR names.
QString CommonTraceFolder();
