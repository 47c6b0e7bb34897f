#pragma once

#include <QList>
#include <QString>

class TForm;

// What the system asks of the application object beyond QApplication: the
// list of forms it owns, in the order they were created, and the main form.
namespace Application {

QList<TForm*> Forms();

// The application's title (its display name): what language files may name
// as their program in place of a program ident.
QString Title();
TForm* MainForm();
void SetMainForm(TForm* form);

// Handles pending window events, as the original's ProcessMessages.
void ProcessMessages();

void registerForm(TForm* form);
void unregisterForm(TForm* form);

} // namespace Application
