// The stored language choice when the store is busy or damaged: a choice
// that cannot be read is never replaced, and a choice that cannot be stored
// is told to the person who made it.
#include "platform/registry/RegistryStore.h"
#include "tests/support/ChildProcess.h"
#include "translation/LanguageSelection.h"
#include "utilities/ConfigConstants.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// Holds the write lock of the user's store, as a long import does, until
// killed.
FOCIMO_CHILD_ROLE(importer)
{
    registry::WriteBatch batch(HKEY_CURRENT_USER);
    ASSERT_TRUE(batch.Active()) << batch.Error().toStdString();
    ASSERT_TRUE(registry::Key::Open(HKEY_CURRENT_USER, "Import", true));
    std::printf("locked\n");
    std::fflush(stdout);
    QThread::sleep(120);
}

class SelectionStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_oldDir = qgetenv("FOCIMO_SETTINGS_DIR");
        qputenv("FOCIMO_SETTINGS_DIR", m_dir.filePath("settings").toUtf8());
        registry::CloseAll();
        ASSERT_TRUE(QDir().mkpath(GetUserLanguageFolder()));
        m_danish = GetUserLanguageFolder() + QStringLiteral("danish.ldb");
        QFile f(m_danish);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.close();
        ASSERT_TRUE(QFileInfo(english()).isFile()) << "the shipped files are in place";
        QString error;
        ASSERT_TRUE(SetLanguageFile(m_danish, &error)) << error.toStdString();
        registry::CloseAll();
    }
    void TearDown() override
    {
        registry::CloseAll();
        qputenv("FOCIMO_SETTINGS_DIR", m_oldDir);
        QFile::remove(m_danish);
    }
    static QString english() { return GetLanguageFolder() + QStringLiteral("english.ldb"); }
    static registry::ReadResult<registry::Value> stored()
    {
        registry::CloseAll();
        const auto found = registry::Key::Find(HKEY_CURRENT_USER, cfgKeyMultiScreen);
        if (!found.key)
            return {found.status, {}, found.error};
        return found.key->Read(QStringLiteral("Language"));
    }

    QTemporaryDir m_dir;
    QByteArray m_oldDir;
    QString m_danish;
};

class SelectionStoreMultiProcess : public SelectionStoreTest { };

TEST_F(SelectionStoreMultiProcess, ChoiceIsReadWhileAnotherProcessWrites)
{
    auto importer = testsupport::StartChild("importer");
    ASSERT_TRUE(importer->waitForReadyRead(60000));

    // The program starts while the import runs.
    registry::CloseAll();
    QString error;
    EXPECT_EQ(GetLanguageFile(&error), m_danish);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();

    // The user picks English meanwhile and is told that it was not kept.
    EXPECT_FALSE(SetLanguageFile(english(), &error));
    EXPECT_TRUE(error.contains("busy")) << error.toStdString();

    importer->kill();
    ASSERT_TRUE(importer->waitForFinished(10000));
    const auto after = stored();
    ASSERT_TRUE(after.found()) << after.error.toStdString();
    EXPECT_EQ(after.value.text, QStringLiteral("danish.ldb"));
}

TEST_F(SelectionStoreTest, UnreadableChoiceIsNeverOverwritten)
{
    const QString path = registry::DatabasePath(HKEY_CURRENT_USER);
    {
        QFile db(path);
        ASSERT_TRUE(db.open(QIODevice::ReadWrite));
        ASSERT_TRUE(db.write(QByteArray(100, '\x5a')) == 100); // the header
    }
    QString error;
    EXPECT_EQ(GetLanguageFile(&error), english()) << "this run goes on in the default language";
    EXPECT_TRUE(error.contains("damaged")) << error.toStdString();

    // The damaged store, with the choice in it, is kept aside; the store
    // that replaces it was not given the default on the strength of a
    // failed read.
    const QStringList aside = QDir(QFileInfo(path).path())
                                  .entryList({QFileInfo(path).fileName() + ".damaged-*"}, QDir::Files)
                                  .filter(QRegularExpression(R"(\.damaged-\d{8}-\d{6}$)"));
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(path).path() + "/" + aside.first());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QString name = QStringLiteral("danish.ldb");
    const QByteArray choice(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    EXPECT_TRUE(kept.readAll().contains(choice));
    EXPECT_EQ(stored().status, registry::ReadStatus::NotFound);

    // The next start finds no choice and settles on the default.
    EXPECT_EQ(GetLanguageFile(&error), english());
    EXPECT_EQ(stored().value.text, QStringLiteral("english.ldb"));
}

} // namespace
