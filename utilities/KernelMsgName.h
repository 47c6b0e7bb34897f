#pragma once

#include <QString>

#include <cstdint>

// The name of a kernel message code ("Lum_Connect"); unknown codes give their
// decimal text. Some names end in blanks, which belong to them.
QString KernelMsgName(std::uint32_t code);
