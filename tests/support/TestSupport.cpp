#include "tests/support/TestSupport.h"

#include "platform/shell/Beep.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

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
    for (QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(widget, c.toLatin1());
        } else {
            // Characters beyond ASCII arrive as text without a key code, as
            // from an input method or a keyboard of another script.
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

void WhenModalShown(std::function<void(QWidget* window)> act, int timeoutMs)
{
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act = std::move(act), timeoutMs] {
        QWidget* window = QApplication::activeModalWidget();
        if (window && window->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(window);
            return;
        }
        if (clock->elapsed() > timeoutMs) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window came up";
        }
    });
    timer->start();
}

} // namespace testsupport
