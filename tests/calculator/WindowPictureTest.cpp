// The window as a user first sees it, every page of it, pixel for pixel
// against pictures taken before work on the start-up that must not change
// its looks. After a change that is meant to alter the window, run this
// program with FOCIMO_RECORD_PICTURES=1 to take the pictures anew, and look
// at them before committing them.
#include "calculator/VodiDivovavezoForm.h"
#include "platform/vcl/PageControl.h"
#include "tests/support/TestSupport.h"
#include "translation/LanguageSelection.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

QString picturePath(int page)
{
    return testsupport::FixturePath(QStringLiteral("calculator/window-page%1.png").arg(page));
}

// The first differing pixel, described; empty when the pictures are equal.
QString difference(const QImage& shot, const QImage& reference)
{
    if (reference.isNull())
        return QStringLiteral("no reference picture");
    if (shot.size() != reference.size())
        return QStringLiteral("size %1x%2, reference %3x%4")
            .arg(shot.width())
            .arg(shot.height())
            .arg(reference.width())
            .arg(reference.height());
    int differing = 0;
    QString first;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) == reference.pixel(x, y))
                continue;
            if (differing++ == 0)
                first = QStringLiteral("first at %1,%2: %3, reference %4")
                            .arg(x)
                            .arg(y)
                            .arg(shot.pixel(x, y), 8, 16, QLatin1Char('0'))
                            .arg(reference.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return differing == 0 ? QString() : QStringLiteral("%1 pixels differ, %2").arg(differing).arg(first);
}

} // namespace

TEST(WindowPicture, EveryPageLooksAsRecorded)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(SetLanguageFile(QString()));
    const QFont applicationFont = QApplication::font();
    const bool record = qEnvironmentVariableIsSet("FOCIMO_RECORD_PICTURES");

    TVodiDivovavezoForm form;
    form.show();
    QApplication::processEvents();
    // Building the window leaves the application's font as it was.
    EXPECT_EQ(QApplication::font(), applicationFont);

    for (int page = 0; page < form.PageControl1->PageCount(); ++page) {
        SCOPED_TRACE(page);
        form.PageControl1->SetActivePageIndex(page);
        QApplication::processEvents();
        const QImage shot = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (record) {
            QDir().mkpath(QFileInfo(picturePath(page)).path());
            ASSERT_TRUE(shot.save(picturePath(page)));
            continue;
        }
        const QImage reference = QImage(picturePath(page)).convertToFormat(QImage::Format_RGB32);
        const QString diff = difference(shot, reference);
        if (!diff.isEmpty()) {
            const QString actual = QDir::temp().filePath(QStringLiteral("focimo-window-page%1.png").arg(page));
            shot.save(actual);
            ADD_FAILURE() << diff.toStdString() << "; this run's picture: " << actual.toStdString();
        }
    }
}
