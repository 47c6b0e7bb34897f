// The camera plan window as a screen reader and a keyboard user meet it:
// its accessibility tree, the rating bars' names and their marks in
// greyscale, the keys of the table and of the menus.

#include "planner/drawings/SampleScene.h"
#include "planner/drawings/SideView.h"
#include "planner/drawings/TopView.h"
#include "planner/site/SitePanel.h"
#include "planner/window/PlanCellDelegate.h"
#include "planner/window/PlannerForm.h"
#include "platform/vcl/MainMenu.h"
#include "platform/vcl/MenuItem.h"
#include "platform/vcl/PageControl.h"
#include "platform/vcl/Panel.h"
#include "platform/vcl/StatusBar.h"
#include "platform/vcl/ToolBar.h"
#include "translation/LanguageSelection.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>

inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace planner;

namespace {

// Roles that are frames, not controls a user reads or changes; the table's
// cells are looked at on their own.
bool isFrame(QAccessible::Role role)
{
    static const std::set<QAccessible::Role> frames = {
        QAccessible::Client,     QAccessible::Pane,      QAccessible::Window,       QAccessible::Grouping,
        QAccessible::Separator,  QAccessible::Splitter,  QAccessible::Grip,         QAccessible::ScrollBar,
        QAccessible::Cell,       QAccessible::Row,       QAccessible::ColumnHeader, QAccessible::RowHeader,
        QAccessible::Indicator,  QAccessible::Border,    QAccessible::Whitespace,   QAccessible::PageTabList,
        QAccessible::ToolBar,    QAccessible::StatusBar, QAccessible::MenuBar,      QAccessible::Table,
        QAccessible::LayeredPane};
    return frames.count(role) > 0;
}

struct Unnamed {
    QString path;
    QAccessible::Role role;
};

// Every visible control below iface that has no name, with the object
// names on the way to it.
void findUnnamed(QAccessibleInterface* iface, const QString& path, std::vector<Unnamed>& out, int depth = 0)
{
    if (!iface || depth > 40)
        return;
    const QAccessible::State state = iface->state();
    if (state.invisible || state.offscreen)
        return;
    QString here = path;
    if (QObject* object = iface->object(); object && !object->objectName().isEmpty())
        here += QStringLiteral("/") + object->objectName();
    else
        here += QStringLiteral("/[%1]").arg(int(iface->role()), 0, 16);
    // A text that shows nothing (the status bar's message panel between
    // messages) has nothing to say; a picture without words does.
    const bool emptyText = iface->role() == QAccessible::StaticText && iface->text(QAccessible::Value).isEmpty();
    // A plain widget with nothing inside draws itself: a picture to name
    // (the tool bar's separators are lines).
    const bool drawn = iface->role() == QAccessible::Client && iface->childCount() == 0
        && !(iface->object() && iface->object()->inherits("QToolBarSeparator"));
    if ((drawn || !isFrame(iface->role())) && !emptyText && iface->text(QAccessible::Name).trimmed().isEmpty())
        out.push_back({here, iface->role()});
    // A table's cells are many; the rating bars' names have a test of their own.
    if (iface->role() == QAccessible::Table)
        return;
    for (int i = 0; i < iface->childCount(); ++i)
        findUnnamed(iface->child(i), here, out, depth + 1);
}

class PlannerAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = std::make_unique<TPlannerForm>();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        table = window->TableCameras;
        model = window->Model();
    }
    QAccessibleInterface* cellInterface(int row, int column) const
    {
        QAccessibleInterface* tableIface = QAccessible::queryAccessibleInterface(table);
        QAccessibleTableInterface* cells = tableIface ? tableIface->tableInterface() : nullptr;
        return cells ? cells->cellAt(row, column) : nullptr;
    }

    std::unique_ptr<TPlannerForm> window;
    QTableView* table = nullptr;
    PlanTableModel* model = nullptr;
};

} // namespace

TEST_F(PlannerAccessibilityTest, EveryVisibleControlOfTheWindowHasAName)
{
    QTest::mouseClick(window->ToolAdd, Qt::LeftButton);
    for (TTabSheet* tab : {window->TabSide, window->TabTop, window->TabSample, window->TabSite}) {
        window->PageControlViews->setCurrentWidget(tab);
        QCoreApplication::processEvents();
        std::vector<Unnamed> unnamed;
        findUnnamed(QAccessible::queryAccessibleInterface(window.get()), {}, unnamed);
        for (const Unnamed& u : unnamed)
            ADD_FAILURE() << "no name: " << u.path.toStdString() << " (role 0x" << std::hex << int(u.role) << ")";
    }
    // The project fields say their label, the drawings what they show.
    const auto name = [](QObject* o) { return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name); };
    const auto description = [](QObject* o) {
        return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Description);
    };
    EXPECT_EQ(name(window->EditClient), QStringLiteral("Client"));
    EXPECT_EQ(name(window->EditAuthor), QStringLiteral("Prepared by"));
    EXPECT_EQ(name(window->TableCameras), QStringLiteral("Cameras"));
    EXPECT_EQ(name(window->SideView), QStringLiteral("Side view"));
    EXPECT_EQ(name(window->Sample), QStringLiteral("What the camera shows"));
    // The legend, as the side view writes it.
    EXPECT_TRUE(description(window->SideView).contains(QStringLiteral("Blind zone")))
        << description(window->SideView).toStdString();
    EXPECT_FALSE(description(window->TopView).isEmpty());
}

TEST_F(PlannerAccessibilityTest, TheDrawingsNamesFollowTheWindowsLanguage)
{
    window->ApplyLanguageFiles({GetLanguageFolder() + QStringLiteral("german.ldb")});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->SideView)->text(QAccessible::Name),
              window->TabSide->Caption());
    EXPECT_NE(window->TabSide->Caption(), QStringLiteral("Side view"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window->TableCameras)->text(QAccessible::Name),
              QStringLiteral("Kameras"));
}

// A rating bar tells its task and its verdict in words; in a zoom's cell
// both ends.
TEST_F(PlannerAccessibilityTest, ARatingBarAnnouncesItsTaskAndVerdict)
{
    QTest::mouseClick(window->ToolAdd, Qt::LeftButton);
    ASSERT_EQ(model->rowCount(), 1);
    for (int c = FirstRatingColumn; c < FirstRatingColumn + ScenarioCount; ++c) {
        QAccessibleInterface* cell = cellInterface(0, c);
        ASSERT_NE(cell, nullptr);
        const QString said = cell->text(QAccessible::Name);
        const QString task = model->headerData(c, Qt::Horizontal).toString();
        EXPECT_TRUE(said.startsWith(task + QStringLiteral(": "))) << said.toStdString();
        const QString verdict = said.mid(task.size() + 2);
        EXPECT_TRUE(verdict == QStringLiteral("good") || verdict == QStringLiteral("just enough")
                    || verdict == QStringLiteral("too little"))
            << said.toStdString();
    }
    // A zoom whose ends differ: "wide end: ...; tele end: ..." in some words,
    // both verdicts named.
    ASSERT_TRUE(model->setData(model->index(0, ColLens), QStringLiteral("2.8-60")));
    ASSERT_TRUE(model->setData(model->index(0, ColDistance), QStringLiteral("40")));
    bool sawBoth = false;
    for (int c = FirstRatingColumn; c < FirstRatingColumn + ScenarioCount; ++c) {
        const QVariant wide = model->index(0, c).data(PlanTableModel::RatingColorRole);
        const QVariant tele = model->index(0, c).data(PlanTableModel::RatingTeleColorRole);
        if (wide == tele)
            continue;
        sawBoth = true;
        const QString said = cellInterface(0, c)->text(QAccessible::Name);
        EXPECT_TRUE(said.contains(QStringLiteral(" / "))) << said.toStdString();
    }
    EXPECT_TRUE(sawBoth) << "no rating differs between the zoom's ends";
}

// In greyscale the three verdicts differ by their marks, not by shades
// alone: good is plain, just enough is hatched one way, too little crossed.
TEST(PlanRatingBars, TheVerdictsDifferInGreyscaleByTheirMarks)
{
    struct Case {
        QRgb colour;
        int darkAtLeast;
        int darkAtMost;
    };
    // Dark: well below every bar colour's own grey.
    const Case cases[] = {{RatingGreen, 0, 0}, {RatingYellow, 6, 1000}, {RatingRed, 6, 1000}};
    std::vector<int> crossings;
    for (const Case& c : cases) {
        QImage picture(80, 22, QImage::Format_RGB32);
        picture.fill(Qt::white);
        {
            QPainter painter(&picture);
            PlanCellDelegate::PaintBar(&painter, PlanCellDelegate::BarRect(picture.rect()), QColor(c.colour),
                                       QColor(c.colour));
        }
        const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
        const QRect bar = PlanCellDelegate::BarRect(picture.rect());
        int dark = 0;
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            for (int x = bar.left(); x <= bar.right(); ++x)
                dark += qGray(grey.pixel(x, y)) < 70 ? 1 : 0;
        EXPECT_GE(dark, c.darkAtLeast) << std::hex << c.colour;
        EXPECT_LE(dark, c.darkAtMost) << std::hex << c.colour;
        // Lines the other way: a dark pixel whose upper right neighbour is
        // dark too runs "/", upper left "\".
        int back = 0;
        for (int y = bar.top() + 1; y <= bar.bottom(); ++y)
            for (int x = bar.left() + 1; x <= bar.right(); ++x)
                back += qGray(grey.pixel(x, y)) < 70 && qGray(grey.pixel(x - 1, y - 1)) < 70 ? 1 : 0;
        crossings.push_back(back);
    }
    // Just enough: one way only; too little: both ways.
    EXPECT_EQ(crossings[1], 0);
    EXPECT_GT(crossings[2], 0);
}

TEST_F(PlannerAccessibilityTest, EscLeavesACellAsItWasAndTheMenusShowTheirKeys)
{
    QTest::mouseClick(window->ToolAdd, Qt::LeftButton);
    table->setFocus();
    table->setCurrentIndex(model->index(0, ColName));
    const QString before = model->index(0, ColName).data().toString();
    QTest::keyClick(table, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("xyz"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->index(0, ColName).data().toString(), before);
    EXPECT_EQ(QApplication::focusWidget(), table);

    // Every entry of the menus has a mnemonic, the commands their keys,
    // which the menu shows beside the caption and a screen reader says.
    EXPECT_EQ(window->MenuRemove->shortcut(), QKeySequence(QStringLiteral("Ctrl+Del")));
    for (QAction* top : window->MainMenu1->MenuBar()->actions()) {
        ASSERT_NE(top->menu(), nullptr);
        EXPECT_TRUE(top->text().contains(u'&')) << top->text().toStdString();
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(top->menu());
        ASSERT_NE(menu, nullptr);
        for (int i = 0; i < menu->childCount(); ++i) {
            QAccessibleInterface* entry = menu->child(i);
            auto* action = qobject_cast<QAction*>(entry->object());
            if (!action || action->isSeparator())
                continue;
            EXPECT_TRUE(action->text().contains(u'&')) << "no mnemonic: " << action->text().toStdString();
            if (!action->shortcut().isEmpty()) {
                EXPECT_EQ(entry->text(QAccessible::Accelerator), action->shortcut().toString(QKeySequence::NativeText))
                    << action->text().toStdString();
            }
        }
    }
}

// Tab goes from the project fields to the table and on to the drawings'
// tabs, in the order they stand.
TEST_F(PlannerAccessibilityTest, TabWalksTheFieldsInTheOrderTheyStand)
{
    window->EditProjectTitle->setFocus();
    std::vector<QWidget*> order;
    for (int i = 0; i < 6; ++i) {
        order.push_back(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const std::vector<QWidget*> expected = {window->EditProjectTitle, window->EditClient, window->EditSite,
                                            window->EditAuthor, window->TableCameras};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(order[i], expected[i]) << "step " << i << ": "
                                         << (order[i] ? order[i]->objectName().toStdString() : "none");
}

// The site plan's controls are walked row by row as they stand, the plan
// and the zones after them; a disabled control is passed over. The tools
// are one stop, as radio buttons are: the arrow keys go from tool to tool.
TEST_F(PlannerAccessibilityTest, TabWalksTheSitePlansRowsInTheOrderTheyStand)
{
    window->PageControlViews->SetActivePageIndex(window->PageControlViews->indexOf(window->TabSite));
    planner::SitePanel* site = window->SitePlan;
    window->ToolAdd->click();
    site->PlaceButton()->click();
    planner::SitePlan plan = window->Document()->Project().Site;
    plan.Background = planner::SiteBackground{};
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QBuffer png(&plan.Background->Embedded);
    ASSERT_TRUE(png.open(QIODevice::WriteOnly) && picture.save(&png, "PNG"));
    ASSERT_TRUE(window->Document()->SetSitePlan(plan, QStringLiteral("drawing")));
    using Tool = planner::SiteView::Tool;
    const std::vector<QWidget*> rows = {
        site->Tool(Tool::Select), site->PlaceButton(),     site->OverlayButton(), site->EastBox(),
        site->NorthBox(),         site->AzimuthBox(),      site->FocalBox(),      site->LevelBox(),
        site->DrawingButton(),    site->NoDrawingButton(), site->PageBox(),       site->TurnBox(),
        site->FadeBox(),          site->EmbedBox(),        site->View(),          site->Zones()};
    std::vector<QWidget*> expected;
    for (QWidget* w : rows) {
        if (w->isEnabled())
            expected.push_back(w);
    }
    ASSERT_GE(expected.size(), 12u) << "the camera is placed and the drawing set";
    site->Tool(Tool::Select)->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> walked;
    for (std::size_t i = 0; i < expected.size() + 4 && walked.size() < expected.size(); ++i) {
        QWidget* focus = QApplication::focusWidget();
        // A spin box's edit stands for its box.
        while (focus && std::find(rows.begin(), rows.end(), focus) == rows.end())
            focus = focus->parentWidget();
        if (focus && (walked.empty() || walked.back() != focus))
            walked.push_back(focus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    ASSERT_EQ(walked.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(walked[i], expected[i]) << "step " << i << ": " << walked[i]->objectName().toStdString() << " where "
                                          << expected[i]->objectName().toStdString() << " stands";

    site->Tool(Tool::Select)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(site->Tool(Tool::Select), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), site->Tool(Tool::Wall)) << "the arrow goes to the next tool";
}

// At its smallest, and on a 1920x1200 screen at scale 2 (960x600), the
// window shows every part whole: no field, table or status bar is pressed
// below what it needs.
TEST(PlannerWindowSize, AtItsSmallestNothingIsCut)
{
    const QSize smallest = TPlannerForm::DefaultGeometry({0, 0, 960, 600}).size();
    for (const QSize& size : {QSize(0, 0), smallest}) {
        TPlannerForm window;
        window.resize(size.expandedTo(window.minimumSize()));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        SCOPED_TRACE(std::to_string(window.width()) + "x" + std::to_string(window.height()));
        EXPECT_LE(window.minimumSize().width(), 944);
        EXPECT_LE(window.minimumSize().height(), 560);
        const std::vector<QWidget*> parts = {window.PanelProject,    window.EditProjectTitle, window.EditAuthor,
                                             window.ToolBar1,        window.StatusBar1,       window.TableCameras,
                                             window.PageControlViews};
        for (QWidget* part : parts) {
            SCOPED_TRACE(part->objectName().toStdString());
            EXPECT_GE(part->height(), part->minimumSizeHint().height());
            EXPECT_GE(part->width(), part->minimumSizeHint().width());
            EXPECT_LE(part->mapTo(&window, QPoint(0, part->height())).y(), window.height());
        }
        // Every tool button lies inside the window (or in the bar's overflow).
        for (QToolButton* b : window.ToolBar1->findChildren<QToolButton*>()) {
            if (b->isVisible() && b->objectName() != QStringLiteral("qt_toolbar_ext_button")) {
                EXPECT_LE(b->mapTo(&window, QPoint(b->width(), 0)).x(), window.width())
                    << b->objectName().toStdString();
            }
        }
        window.close();
    }
}

// The tool bar carries words, drawn by the font at any scale, and no
// picture that a scale of 1.5 or 2 would blow up; a picture added later
// must bring its pixels for scale 2 (an SVG or an @2x file).
TEST(PlannerWindowSize, TheToolBarHasNoPictureThatBlursAtScaleTwo)
{
    TPlannerForm window;
    const auto buttons = window.ToolBar1->findChildren<QToolButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (QToolButton* b : buttons) {
        if (b->objectName() == QStringLiteral("qt_toolbar_ext_button"))
            continue;
        SCOPED_TRACE(b->objectName().toStdString());
        if (b->icon().isNull()) {
            EXPECT_FALSE(b->text().isEmpty());
            continue;
        }
        const QSize size = b->iconSize();
        for (const qreal scale : {1.5, 2.0}) {
            const QPixmap pixmap = b->icon().pixmap(size, scale);
            EXPECT_GE(pixmap.width(), qRound(size.width() * scale));
        }
    }
}
