// Makes the README's pictures: opens a window, fills it as a user would, and
// saves what the screen shows.
//   focimo_screenshot <output.png> [calculator|filedialog|message|controls|translator]
// Run it under a real X server (scripts/screenshot.sh starts Xvfb) so that
// fonts and styles are those of a desktop, or under the offscreen platform
// with a fresh settings store (docs/translator.png is made so):
//   QT_QPA_PLATFORM=offscreen LANG=en_US.UTF-8 FOCIMO_SETTINGS_DIR=<empty dir>
//   build/bin/focimo_screenshot docs/translator.png translator
#include "calculator/ScenarioPictures.h"
#include "calculator/VodiDivovavezoForm.h"
#include "customisation/LumCustom.h"
#include "dialogs/MsgDialogBuilder.h"
#include "dialogs/MyDialogComp.h"
#include "filedialog/LumFileDialogForm.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/GradientPanel.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/LabeledEdit.h"
#include "platform/vcl/ShellTreeView.h"
#include "platform/vcl/SpinEdit.h"
#include "platform/vcl/VirtualStringTree.h"
#include "platform/vcl/XiButton.h"
#include "platform/vcl/XiPanel.h"
#include "translation/LumTranslator.h"
#include "translation/LumTranslatorForm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// The whole window with its frame when a window manager draws one, else the
// client area.
QPixmap grabWindow(QWidget* w)
{
    if (!QTest::qWaitForWindowExposed(w))
        return QPixmap();
    QTest::qWait(300);
    const QRect frame = w->frameGeometry();
    QPixmap shot = w->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
    if (shot.isNull() || shot.size().isEmpty())
        shot = w->grab();
    return shot;
}

// A 1/3" camera with 1920x1080 pixels watching a 5 m wide scene at 10 m,
// chosen and typed as a user would.
void fillCalculator(TVodiDivovavezoForm* form)
{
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
    choose(form->ComboBoxChipsize, QStringLiteral("1/3\""));
    choose(form->ComboBoxRes, QStringLiteral("1920x1080"));
    type(form->SpinEditDistance, "10");
    type(form->SpinEditWidth, "5");
    form->ComboBoxRes->setFocus();
}

QPixmap calculator()
{
    auto form = std::make_unique<TVodiDivovavezoForm>();
    form->show();
    fillCalculator(form.get());
    return grabWindow(form.get());
}

QPixmap fileDialog()
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/Languages-XXXXXX"));
    const struct {
        const char* name;
        int size;
    } files[] = {{"english.ldb", 48213}, {"german.ldb", 51870}, {"french.ldb", 50122},
                 {"language.ldb", 1022}, {"notes.txt", 734},    {"custom.dat", 2200000}};
    for (const auto& f : files) {
        QFile file(dir.filePath(QString::fromLatin1(f.name)));
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray(f.size, ' '));
    }
    auto form = std::make_unique<TLumFileDialogForm>();
    form->m_strFilter = QStringLiteral("Language File (*.ldb)|*.ldb|All files|*.*");
    form->m_strTitle = QStringLiteral("Open a language file");
    form->m_strInitalDir = dir.path();
    form->show();
    if (QTreeWidgetItem* item = form->VTFiles->topLevelItem(0)) {
        form->VTFiles->setCurrentItem(item);
        item->setSelected(true);
    }
    // The tree shows only the way to the sample folder, not the folders of
    // the machine the picture is made on.
    if (QTest::qWaitForWindowExposed(form.get()))
        QTest::qWait(500);
    TShellTreeView* tree = form->ShellTreeView1;
    for (QModelIndex on = tree->currentIndex(); on.isValid(); on = on.parent()) {
        const QModelIndex parent = on.parent();
        for (int row = 0; row < tree->model()->rowCount(parent); ++row)
            tree->setRowHidden(row, parent, row != on.row());
    }
    return grabWindow(form.get());
}

QPixmap messageDialog()
{
    TLumCustom custom;
    TMsgDialogBuilder builder;
    const std::unique_ptr<TMyDialogComp> dialog =
        builder
            .dialog(QStringLiteral("The camera \"Gate 2\" will be removed from <PROGRAMNAME>. "
                                   "Please say why; without an answer the dialog closes in 30 seconds."),
                    mtConfirmation, {mbOK, mbCancel}, 0, 30000, nullptr)
            .withCustomProperties(clNone, &custom, false)
            .withReason(QStringLiteral("Reason"), QString(), {mbOK})
            .build();
    dialog->buildCheckBox(QStringLiteral("Do not ask again"));
    dialog->Window()->show();
    return grabWindow(dialog->Window());
}

QPixmap controls()
{
    auto window = std::make_unique<TForm>();
    TForm* form = window.get();
    form->setObjectName(QStringLiteral("ControlsForm"));
    form->setWindowTitle(QStringLiteral("Styled controls"));
    form->resize(640, 300);
    const char* captions[] = {"&OK", "Cancel", "&Retry", "Disabled"};
    int x = 16;
    for (const char* c : captions) {
        auto* b = new TXiButton(form);
        b->SetCaption(QString::fromLatin1(c));
        b->setGeometry(x, 16, 100, 33);
        b->setEnabled(std::string_view(c) != "Disabled");
        x += 110;
    }
    auto* xiPanel = new TXiPanel(form);
    xiPanel->setGeometry(460, 16, 164, 33);
    TLumCustom custom;
    custom.StyleXIButtons(form, 8, QColor(0xE8, 0xF0, 0xFF), QColor(0x59, 0x87, 0xD6));
    custom.StyleXIPanel(form, QColor(0xE8, 0xF0, 0xFF), QColor(0x59, 0x87, 0xD6));

    auto* title = new TgradientPanel(form);
    title->setGeometry(16, 64, 300, 100);
    title->SetCaption(QStringLiteral("Gradient panel"));
    custom.ChangeGradientPanel(title);
    auto* rounded = new TgradientPanel(form);
    rounded->setGeometry(328, 64, 296, 100);
    rounded->SetCaption(QStringLiteral("Rounded, vertical"));
    rounded->SetRounded(24);
    rounded->SetVertical(true);
    auto* selected = new TgradientPanel(form);
    selected->setGeometry(16, 176, 300, 100);
    selected->SetCaption(QStringLiteral("Selected"));
    selected->SetSelected(true);
    auto* disabled = new TgradientPanel(form);
    disabled->setGeometry(328, 176, 296, 100);
    disabled->SetCaption(QStringLiteral("Not enabled"));
    disabled->SetBeginColor(QColor(0xF0, 0xF0, 0xF0));
    disabled->SetEndColor(QColor(0x80, 0x80, 0x80));
    disabled->SetIsEnabled(false);
    form->show();
    return grabWindow(form);
}

// Ctrl+T's editor beside the calculator in edit mode: "Distance to object"
// picked by a click and its caption retyped; the label shows the new text at
// once and Auto Accept has put the change on the Database tab.
QPixmap translator()
{
    auto form = std::make_unique<TVodiDivovavezoForm>();
    form->move(0, 0);
    form->show();
    fillCalculator(form.get());
    TLumTranslator* lumTranslator = form->LumTranslator1;
    if (!QTest::qWaitForWindowExposed(form.get()) || !lumTranslator->OpenEditor())
        return QPixmap();
    TLumTranslatorForm* editor = lumTranslator->Transform();
    // The click reaches the editor only while the editor is not the active
    // window, as when the translator moves over to the calculator.
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form.get()))
        return QPixmap();
    QTest::mouseClick(form->LabelDistance, Qt::LeftButton, {}, form->LabelDistance->rect().center());
    editor->activateWindow();
    if (!QTest::qWaitForWindowActive(editor))
        return QPixmap();
    editor->NewCaption->selectAll();
    QTest::keyClick(editor->NewCaption, Qt::Key_Backspace);
    QTest::keyClicks(editor->NewCaption, QStringLiteral("Abstand zum Objekt"));
    if (!QTest::qWaitForWindowExposed(editor))
        return QPixmap();
    QTest::qWait(300);
    // Each window drawn by itself and set side by side: a screen grab would
    // take whatever overlaps where the window manager put them.
    const QPixmap calculatorShot = form->grab();
    const QPixmap editorShot = editor->grab();
    constexpr int Gap = 12;
    QPixmap shot(calculatorShot.width() + Gap + editorShot.width(),
                 std::max(calculatorShot.height(), editorShot.height()));
    shot.fill(Qt::transparent);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, calculatorShot);
    painter.drawPixmap(calculatorShot.width() + Gap, 0, editorShot);
    return shot;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png> [calculator|filedialog|message|controls|translator]\n", argv[0]);
        return 2;
    }
    QApplication::setApplicationDisplayName(QStringLiteral("Focimo"));
    QApplication::setWindowIcon(QIcon(ScenarioPictures::ApplicationIcon()));
    const QString kind = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("calculator");
    QPixmap shot;
    if (kind == u"calculator")
        shot = calculator();
    else if (kind == u"filedialog")
        shot = fileDialog();
    else if (kind == u"message")
        shot = messageDialog();
    else if (kind == u"controls")
        shot = controls();
    else if (kind == u"translator")
        shot = translator();
    else {
        std::fprintf(stderr, "unknown picture: %s\n", argv[2]);
        return 2;
    }
    return shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
