#pragma once

#include <QList>

class TForm;

// What the system asks of the application object beyond QApplication: the
// list of forms it owns, in the order they were created, and the main form.
namespace Application {

QList<TForm*> Forms();
TForm* MainForm();
void SetMainForm(TForm* form);

// Handles pending window events, as the original's ProcessMessages.
void ProcessMessages();

void registerForm(TForm* form);
void unregisterForm(TForm* form);

} // namespace Application
