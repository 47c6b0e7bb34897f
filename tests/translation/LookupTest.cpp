// The fast paths of applying, merge-saving and listing: names still match
// as their lower case, a save of a file's text gives the bytes a save of
// its lines would, and no text is hashed through Qt's qHash (a short text
// costs over 100 ns there on some machines).
#include "tests/support/QtHashCounter.h"
#include "tests/translation/FixtureForm.h"

#include "translation/LanguageDatabase.h"
#include "translation/LanguageFile.h"
#include "translation/LumTranslator.h"
#include "translation/LumTranslatorForm.h"
#include "utilities/AnsiCodePage.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kIdent = QStringLiteral("<FOCIMO>");

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool writeLines(const QString& path, const QStringList& lines)
{
    TLdbText text;
    text.Lines = lines;
    return WriteLdbFile(path, text);
}

TLangRow row(const QString& form, const QString& cls, const QString& id, const QString& caption)
{
    TLangRow r;
    r.FormID = form;
    r.Class = cls;
    r.ID = id;
    r.Caption = caption;
    return r;
}

TEST(HostIndependentLookups, ApplyingSavingAndListingHashNoTextThroughQt)
{
    QTemporaryDir dir;
    TFixtureForm form;
    form.show();
    TLumTranslator translator(&form);
    translator.SetProgramIdent(kIdent);
    const QString path = dir.filePath(QStringLiteral("lang.ldb"));
    ASSERT_TRUE(writeLines(path,
                           {QStringLiteral("<FOCIMO>|FixtureForm|TLabel|Label1|label|hint||1|"),
                            QStringLiteral("<FOCIMO>|FixtureForm|TComboBox|ComboBox1|||A;B;|1|"),
                            QStringLiteral("<FOCIMO>|FixtureForm|TPanel|Panel1|panel|||1|"),
                            QStringLiteral("<FOCIMO>|FixtureForm|TSpeedButton|XiButton1|xi|||1|"),
                            QStringLiteral("<FOCIMO>|OtherForm|TLabel|Label1|elsewhere|||1|"),
                            QStringLiteral("<OTHER>|FixtureForm|TLabel|Label10|other program|||1|"),
                            QStringLiteral("no entry")}));

    testsupport::QtHashCounter hashes;
    ASSERT_TRUE(translator.SetLanguage(path));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("label"));
    EXPECT_EQ(form.ComboBox1->itemText(1), QStringLiteral("B"));
    EXPECT_EQ(form.XiButton1->text(), QStringLiteral("xi"));
    ASSERT_TRUE(SaveEntries(
        path,
        {row(QStringLiteral("FixtureForm"), QStringLiteral("TLabel"), QStringLiteral("Label1"),
             QStringLiteral("saved")),
         row(QStringLiteral("FixtureForm"), QStringLiteral("TEdit"), QStringLiteral("Edit1"), QStringLiteral("new"))},
        kIdent));
    TLumTranslatorForm editor;
    editor.FindAllControls(&form);
    editor.Search(QStringLiteral("orig"));
    EXPECT_EQ(hashes.count(), 0);
}

// The applier finds forms, classes and components by hashes of their lower
// case (toLower), without making it where names are ASCII: case changes
// beyond ASCII must match exactly as before.
TEST(HostIndependentLookups, NamesMatchAsTheirLowerCase)
{
    const struct {
        const char16_t* name; // the component's
        const char16_t* id; // the entry's
        bool applies;
    } cases[] = {
        {u"Caption", u"CAPTION", true},
        {u"LongComponentName7", u"longcomponentNAME7", true},
        {u"LongComponentName7", u"LongComponentName8", false},
        {u"\u00C4rger", u"\u00E4RGER", true},
        {u"Stra\u00DFe", u"STRASSE", false}, // the lower case of SS is ss
        {u"\u212Aelvin", u"kELVIN", true}, // the Kelvin sign's lower case is k
        {u"\u0130x", u"i\u0307X", true}, // capital I with dot: two units in lower case
        {u"\u0130x", u"Ix", false},
    };
    QTemporaryDir dir;
    TFixtureForm form;
    TLumTranslator translator(&form);
    translator.SetProgramIdent(kIdent);
    for (const auto& c : cases) {
        const QString name = QString::fromUtf16(c.name);
        auto* label = new TLabel(&form);
        label->setObjectName(name);
        label->setText(QStringLiteral("orig"));
        const QString path = dir.filePath(QStringLiteral("case.ldb"));
        // In UTF-8: the code page has no place for some of the names.
        const QString line = QStringLiteral("<focimo>|fIXTUREfORM|tLABEL|%1|applied|||1|")
                                 .arg(QString::fromUtf16(c.id));
        ASSERT_TRUE(writeAll(path, "\xEF\xBB\xBF" + line.toUtf8()));
        ASSERT_TRUE(translator.SetLanguage(path));
        EXPECT_EQ(label->text(), c.applies ? QStringLiteral("applied") : QStringLiteral("orig")) << qPrintable(name);
        delete label;
    }
}

// The merge of a plain scan over every line, written as the whole text at
// once: what a save must give.
QByteArray expectedSave(const QByteArray& before, const QList<TLangRow>& rows, const QString& ident)
{
    TLdbText text = DecodeLdbText(before);
    for (const TLangRow& r : rows) {
        const QString key = EntryKey(ident, r.FormID, r.Class, r.ID).toUpper();
        qsizetype at = -1;
        for (qsizetype i = 0; i < text.Lines.size() && at < 0; ++i) {
            if (text.Lines[i].toUpper().contains(key))
                at = i;
        }
        if (at >= 0)
            text.Lines[at] = FormatLine(ident, r);
        else
            text.Lines << FormatLine(ident, r);
    }
    QString all;
    for (const QString& line : text.Lines)
        all += line + QStringLiteral("\r\n");
    switch (text.Encoding) {
    case TLdbEncoding::Utf8:
        return QByteArray("\xEF\xBB\xBF") + all.toUtf8();
    case TLdbEncoding::Utf16LE:
        return QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE).encode(all);
    case TLdbEncoding::Utf16BE:
        return QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE).encode(all);
    case TLdbEncoding::Ansi:
        break;
    }
    return ansi::FromUnicode(all);
}

// Files in every encoding, with every line ending, of a few lines and of
// more lines than one piece of the encoder holds.
TEST(HostIndependentLookups, SavingAFilesTextGivesTheBytesOfSavingItsLines)
{
    const QStringList names = {"a",      "A",           "b",       "\u00DF", "SS", "ss",     "Label1",
                               "LABEL1", "Stra\u00DFe", "STRASSE", "x|y",    "",   "\u20AC", "\U0001F600"};
    auto* rng = QRandomGenerator::global();
    const auto pick = [&] { return names[rng->bounded(int(names.size()))]; };
    const QStringList endings = {"\r\n", "\n", "\r"};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("save.ldb"));
    for (int round = 0; round < 120; ++round) {
        const int lineCount = round % 20 == 0 ? 3000 : rng->bounded(30);
        QString text;
        for (int i = 0; i < lineCount; ++i) {
            QStringList fields;
            const int count = rng->bounded(12);
            for (int k = 0; k < count; ++k)
                fields << pick();
            text += fields.join(u'|') + endings[rng->bounded(3)];
        }
        if (rng->bounded(2))
            text.chop(1); // a last line without its ending
        QByteArray bytes;
        switch (round % 4) {
        case 0:
            // The smiley has no place in the code page: it reads back as "?".
            bytes = ansi::FromUnicode(text);
            break;
        case 1:
            bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
            break;
        case 2:
            bytes = QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE).encode(text);
            break;
        default:
            bytes = QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE).encode(text);
            break;
        }
        QList<TLangRow> rows;
        for (int i = 0; i < 6; ++i)
            rows << row(pick(), pick(), pick(), QString::number(i));
        const QString ident = pick();

        ASSERT_TRUE(writeAll(path, bytes));
        ASSERT_TRUE(SaveEntries(path, rows, ident));
        ASSERT_EQ(readAll(path), expectedSave(bytes, rows, ident)) << "round " << round;
    }
}

} // namespace
