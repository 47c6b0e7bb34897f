#pragma once

// The local time of a trace entry: days since 30 December 1899, the
// fraction of the day being the time of day, to the millisecond.
//
// The offset from UTC is looked up once per quarter of an hour and thread
// (time zones change their offset only on such boundaries), so that a busy
// writer does not consult the time-zone rules on every line.
double TraceLocalNow();
