#include "tests/support/TestSupport.h"

#include "platform/shell/Beep.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTest>

namespace testsupport {

QString FixturePath(const QString& name)
{
    // FOCIMO_TEST_DATA moves the fixtures, for a test program run elsewhere.
    const QString root = qEnvironmentVariableIsSet("FOCIMO_TEST_DATA") ? qEnvironmentVariable("FOCIMO_TEST_DATA") :
                                                                         QStringLiteral(FOCIMO_TEST_FIXTURES);
    return QDir(root).filePath(name);
}

BeepCounter::BeepCounter()
{
    m_previous = shell::SetBeepObserver([this] { ++m_count; });
}

BeepCounter::~BeepCounter()
{
    shell::SetBeepObserver(m_previous);
}

bool ChooseItem(QComboBox* combo, const QString& text)
{
    const int index = combo->findText(text);
    if (index < 0)
        return false;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const QModelIndex mi = view->model()->index(index, combo->modelColumn(), view->rootIndex());
    view->scrollTo(mi);
    const QRect r = view->visualRect(mi);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    // The list closes on its own, after a short delay of the style's.
    if (!QTest::qWaitFor([view] { return !view->isVisible(); }, 1000))
        combo->hidePopup();
    // The offscreen platform does not hand activation back after a popup.
    combo->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(combo->window()))
        return false;
    return combo->currentIndex() == index;
}

void TypeText(QWidget* widget, const QString& text)
{
    widget->setFocus();
    for (QChar c : text)
        QTest::keyClick(widget, c.toLatin1());
}

} // namespace testsupport
