#pragma once

#include <QString>

class QWidget;

// Switches the old dialog fonts of a window's components to "Segoe UI".
// Does nothing when the window's own font is not installed; errors go to the
// debugger output.
void SetSegoeFonts(QWidget* window);

// True for exactly "Tahoma" and "MS Sans Serif".
bool IsOldDialogFont(const QString& name);

// Whether the desktop composes windows.
bool IsCompositionEnabled();
