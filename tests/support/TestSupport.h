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
void TypeText(QWidget* widget, const QString& text);

} // namespace testsupport
