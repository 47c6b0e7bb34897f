#pragma once

// The window's modules (printing, the site plan's drawings) are loaded on
// first use from beside the program (the build) or from
// ../lib/focimo/modules (installed), so that no start pays for the Qt
// libraries only they link.

#include <QString>

#include <initializer_list>
#include <vector>

namespace planner {

// The entries of a module, in the order asked for; empty (with the loader's
// reason in *error) when the module cannot be found or lacks one of them.
// The module stays loaded.
std::vector<void*> LoadModuleEntries(const char* module, std::initializer_list<const char*> entries,
                                     QString* error = nullptr);

} // namespace planner
