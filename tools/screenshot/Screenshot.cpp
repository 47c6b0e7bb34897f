// Makes the README's picture of the calculator: opens the window, enters the
// example of the README as a user would, and saves what the screen shows.
//   focimo_screenshot <output.png>
// Run it under a real X server (scripts/screenshot.sh starts Xvfb) so that
// fonts and styles are those of a desktop.
#include "calculator/ScenarioPictures.h"
#include "calculator/VodiDivovavezoForm.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/SpinEdit.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>
#include <QTest>
#include <cstdio>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png>\n", argv[0]);
        return 2;
    }
    QApplication::setWindowIcon(QIcon(ScenarioPictures::ApplicationIcon()));
    TVodiDivovavezoForm form;
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;

    auto choose = [](TComboBox* combo, const QString& text) {
        combo->setFocus();
        combo->SetItemIndex(combo->findText(text));
        emit combo->activated(combo->currentIndex());
    };
    auto type = [](TSpinEdit* field, const char* text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(field, *c);
    };
    choose(form.ComboBoxChipsize, QStringLiteral("1/3\""));
    choose(form.ComboBoxRes, QStringLiteral("1920x1080"));
    type(form.SpinEditDistance, "10");
    type(form.SpinEditWidth, "5");
    form.ComboBoxRes->setFocus();
    QTest::qWait(200);

    // The whole window with its frame when a window manager draws one,
    // else the client area.
    QPixmap shot = form.screen()->grabWindow(0, form.frameGeometry().x(), form.frameGeometry().y(),
                                             form.frameGeometry().width(), form.frameGeometry().height());
    if (shot.isNull() || shot.size().isEmpty())
        shot = form.grab();
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
