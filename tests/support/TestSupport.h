#pragma once

#include <QString>
#include <functional>

class QComboBox;
class QWidget;

namespace testsupport {

// The folder with the checked-in fixtures (tests/fixtures).
QString FixturePath(const QString& name);

// Counts the warning beeps while it lives.
class BeepCounter {
public:
    BeepCounter();
    ~BeepCounter();
    int count() const { return m_count; }

private:
    int m_count = 0;
    std::function<void()> m_previous;
};

// Chooses an entry of a drop-down list the way a user does: opens the list
// and clicks the entry with that text. Returns false when there is none.
bool ChooseItem(QComboBox* combo, const QString& text);

// Types text into a widget key by key (focus first), as a user would.
// Characters beyond ASCII arrive as typed text without a key code.
void TypeText(QWidget* widget, const QString& text);

// Calls act with the modal window as soon as one is up, from inside its
// modal loop, so that a test can work a dialog that Execute or Show is
// waiting on. Fails the test when none comes up within timeoutMs.
void WhenModalShown(std::function<void(QWidget* window)> act, int timeoutMs = 10000);

} // namespace testsupport
