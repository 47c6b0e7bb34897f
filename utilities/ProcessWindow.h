#pragma once

#include <cstdint>

class QWidget;

// The first top-level window of the process that is not the hidden
// application window; nullptr when there is none. Only this program's own
// windows can be seen on this desktop.
QWidget* FindProcessWindow(std::int64_t processId);
