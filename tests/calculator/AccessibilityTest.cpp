// The calculator as a screen reader, a keyboard and eyes without colour get
// it: every control named in the window's language, the bars' verdicts
// readable in greyscale, every field reached by Tab and by its access key.
#include "calculator/VodiDivovavezoForm.h"
#include "planner/window/PlannerForm.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Shape.h"
#include "platform/vcl/SpeedButton.h"
#include "platform/vcl/SpinEdit.h"
#include "tests/support/AccessibilityWalk.h"
#include "tests/support/TestSupport.h"
#include "translation/LanguageSelection.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using testsupport::ChooseItem;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

class CalculatorAccessibility : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetLanguageFile(QString())); }
    void TearDown() override { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    std::unique_ptr<TVodiDivovavezoForm> shown()
    {
        auto form = std::make_unique<TVodiDivovavezoForm>();
        form->show();
        form->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
        return form;
    }
    // The control that has the focus: a field's inner edit stands for it.
    static QWidget* focused()
    {
        QWidget* w = QApplication::focusWidget();
        if (w && qobject_cast<TSpinEdit*>(w->parentWidget()))
            return w->parentWidget();
        return w;
    }
    static QString name(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); }
    static QString value(QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Value); }
    static void typeInto(TSpinEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        testsupport::TypeText(field, text);
    }
};

TEST_F(CalculatorAccessibility, EveryVisibleControlHasANameInTheWindowsLanguage)
{
    auto form = shown();
    EXPECT_EQ(testsupport::UnnamedControls(form.get()), QStringList());
    // The walk sees what matters: the lists, fields, pictures and bars.
    int combos = 0, fields = 0, graphics = 0;
    for (const auto& n : testsupport::VisibleAccessibleNodes(form.get())) {
        combos += n.role == QAccessible::ComboBox;
        fields += n.role == QAccessible::SpinBox;
        graphics += n.role == QAccessible::Graphic;
    }
    EXPECT_EQ(combos, 2);
    EXPECT_EQ(fields, 2);
    EXPECT_EQ(graphics, 10) << "five pictures and five bars";

    // A list announces its label, and its entry as the value.
    EXPECT_EQ(name(form->ComboBoxChipsize), "Chipsize");
    EXPECT_EQ(value(form->ComboBoxChipsize), form->ComboBoxChipsize->currentText());
    EXPECT_EQ(name(form->ComboBoxRes), "Resolution");
    EXPECT_EQ(value(form->ComboBoxRes), "320x240");
    EXPECT_EQ(name(form->SpinEditDistance), "Distance to object");
    EXPECT_EQ(name(form->SpinEditWidth), "Scene Width");
    EXPECT_EQ(name(form->ButtonPlan), "Camera plan");
    EXPECT_EQ(name(form->Image3), "Recognize a face");

    // A bar tells its task and its verdict, and follows the results.
    ASSERT_TRUE(ChooseItem(form->ComboBoxChipsize, QStringLiteral("1\"")));
    ASSERT_TRUE(ChooseItem(form->ComboBoxRes, QStringLiteral("640x480")));
    typeInto(form->SpinEditWidth, QStringLiteral("4")); // 160 pix/m
    EXPECT_EQ(name(form->ShapeGroup), "Group of people: good");
    EXPECT_EQ(name(form->ShapeFace), "Recognize a face: good");
    EXPECT_EQ(name(form->ShapeDetails), "High details: just enough");
    EXPECT_EQ(name(form->ShapePlate), "Read a licence plate: too little");
    EXPECT_EQ(value(form->ComboBoxRes), "640x480");
    typeInto(form->SpinEditWidth, QStringLiteral("16")); // 40 pix/m
    EXPECT_EQ(name(form->ShapePerson), "Detect single person: just enough");
    EXPECT_EQ(name(form->ShapeFace), "Recognize a face: too little");
}

TEST_F(CalculatorAccessibility, NamesFollowTheGermanTexts)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    auto form = shown();
    EXPECT_EQ(testsupport::UnnamedControls(form.get()), QStringList());
    EXPECT_EQ(name(form->ComboBoxChipsize), QString::fromUtf8("Chipgröße"));
    EXPECT_EQ(name(form->SpinEditWidth), "Szenenbreite");
    EXPECT_EQ(name(form->ButtonPlan), "Kameraplan");
    ASSERT_TRUE(ChooseItem(form->ComboBoxChipsize, QStringLiteral("1\"")));
    ASSERT_TRUE(ChooseItem(form->ComboBoxRes, QStringLiteral("640x480")));
    typeInto(form->SpinEditWidth, QStringLiteral("4"));
    EXPECT_EQ(name(form->ShapeFace), "Gesicht erkennen: gut");
    EXPECT_EQ(name(form->ShapeDetails), "Hohe Details: knapp ausreichend");
    typeInto(form->SpinEditWidth, QStringLiteral("16"));
    EXPECT_EQ(name(form->ShapeFace), "Gesicht erkennen: zu wenig");
    // The access keys survive the language file.
    EXPECT_EQ(form->LabelWidth->text(), "Szenen&breite");
    QTest::keyClick(form->ComboBoxChipsize, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(focused(), form->SpinEditWidth);
}

// In greyscale the three verdicts still look different: not only in tone
// (red and green can be as dark as each other) but in pattern. Each grab is
// made black and white at its own mean brightness; a plain fill leaves no
// mark at all, so identical marks mean the verdicts differ only by colour.
TEST_F(CalculatorAccessibility, BarsTellTheirVerdictByAPatternThatShowsInGreyscale)
{
    auto form = shown();
    ASSERT_TRUE(ChooseItem(form->ComboBoxChipsize, QStringLiteral("1\"")));
    ASSERT_TRUE(ChooseItem(form->ComboBoxRes, QStringLiteral("640x480")));
    const auto marks = [&](const char* width) {
        typeInto(form->SpinEditWidth, QString::fromLatin1(width));
        const QImage grey = form->ShapeDetails->grab().toImage().convertToFormat(QImage::Format_Grayscale8);
        const QRect inside = grey.rect().adjusted(1, 1, -1, -1);
        double mean = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                mean += qGray(grey.pixel(x, y));
        mean /= inside.width() * inside.height();
        QImage mask(inside.size(), QImage::Format_Mono);
        mask.fill(0);
        int dark = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                if (qGray(grey.pixel(x, y)) < mean - 24) {
                    mask.setPixel(x - inside.left(), y - inside.top(), 1);
                    ++dark;
                }
            }
        }
        return std::make_pair(mask, dark);
    };
    const auto good = marks("3"); // 213 pix/m: details good
    EXPECT_EQ(name(form->ShapeDetails), "High details: good");
    const auto enough = marks("4"); // 160 pix/m: just enough
    EXPECT_EQ(name(form->ShapeDetails), "High details: just enough");
    const auto little = marks("5"); // 128 pix/m: too little
    EXPECT_EQ(name(form->ShapeDetails), "High details: too little");
    EXPECT_NE(good.first, enough.first);
    EXPECT_NE(enough.first, little.first);
    EXPECT_NE(good.first, little.first);
    // The worse the verdict, the more of the bar is marked.
    EXPECT_LT(good.second, enough.second);
    EXPECT_LT(enough.second, little.second);
}

TEST_F(CalculatorAccessibility, TabReachesEveryInputAndThePlanButtonAndAccessKeysJumpToThem)
{
    auto form = shown();
    ASSERT_TRUE(ChooseItem(form->ComboBoxChipsize, QStringLiteral("1/3\"")));
    form->ComboBoxChipsize->setFocus();
    QList<QWidget*> visited;
    for (int i = 0; i < 6; ++i) {
        visited << focused();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const QList<QWidget*> expected{form->ComboBoxChipsize, form->ComboBoxRes, form->SpinEditDistance,
                                   form->SpinEditWidth, form->ButtonPlan};
    EXPECT_EQ(visited.mid(0, 5), expected);

    const struct {
        Qt::Key key;
        QWidget* target;
    } keys[] = {{Qt::Key_R, form->ComboBoxRes},
                {Qt::Key_D, form->SpinEditDistance},
                {Qt::Key_W, form->SpinEditWidth},
                {Qt::Key_C, form->ComboBoxChipsize}};
    for (const auto& k : keys) {
        QTest::keyClick(QApplication::focusWidget(), k.key, Qt::AltModifier);
        EXPECT_EQ(focused(), k.target) << k.key;
    }
    EXPECT_FALSE(form->ComboBoxChipsize->view()->isVisible()) << "an access key opened a list";

    // Alt+P and Space on the focused button both open the plan window.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PlanForm() != nullptr; }, 2000)) << "Alt+P";
    form->PlanForm()->close();
    QApplication::processEvents();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->PlanForm() == nullptr; }, 2000));
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    form->ButtonPlan->setFocus();
    QTest::keyClick(form->ButtonPlan, Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->PlanForm() != nullptr; }, 2000)) << "Space";
}

} // namespace
