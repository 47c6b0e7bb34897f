/*
 * Tests of the desktop-shell layer: which links reach the desktop, the language name, standard
 * folders, process and user facts, GUIDs, and the version note read from ELF executables.
 * LinkCatcher takes over the URL handlers, so every link that OpenLink lets through is recorded
 * instead of opened. elfWithNote and note build ELF images byte by byte in either class and byte
 * order. The parser is checked on those images, on images with foreign notes, on every truncation
 * and on damaged header fields.
 */
#include "platform/shell/Shell.h"
#include "platform/shell/Links.h"
#include "platform/shell/VersionNote.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Receives what the desktop would open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    LinkCatcher()
    {
        // Handlers are also taken for file and ftp, so a rejected link that slipped through would
        // still be counted rather than opened for real.
        for (const char* s : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::setUrlHandler(s, this, "open");
    }
    ~LinkCatcher() override
    {
        // The handlers must be removed before this object is destroyed, or later tests would have
        // links routed to a dead receiver.
        for (const char* s : {"http", "https", "mailto", "file", "ftp"})
            QDesktopServices::unsetUrlHandler(s);
    }
    QList<QUrl> opened;
public slots:
    // The slot's name must match the "open" string passed to setUrlHandler.
    void open(const QUrl& url) { opened << url; }
};

TEST(ShellTest, OnlyWebAndMailLinksAreOpened)
{
    LinkCatcher catcher;
    EXPECT_TRUE(shell::OpenLink("https://www.example.com/path?q=1"));
    EXPECT_TRUE(shell::OpenLink(" mailto:info@example.com "));
    EXPECT_TRUE(shell::OpenLink("HTTP://example.com"));
    EXPECT_TRUE(shell::OpenLink(QString::fromUtf8("mailto:m\xc3\xbcller@example.com")));
    EXPECT_TRUE(shell::OpenLink("mailto:"));
    for (const char* bad : {"file:///etc/passwd", "ftp://example.com", "/usr/bin/xterm", "", "http://",
                            "javascript:alert(1)", "example.com; rm -rf ~"})
        EXPECT_FALSE(shell::OpenLink(bad)) << bad;
    // Exactly five links reached the handler, so none of the refused ones did.
    ASSERT_EQ(catcher.opened.size(), 5);
    EXPECT_EQ(catcher.opened[0].host(), "www.example.com");
    // For a mailto URL the address is the URL's path, here with the surrounding spaces already
    // gone.
    EXPECT_EQ(catcher.opened[1].path(), "info@example.com");
}

TEST(ShellTest, LanguageNameFollowsTheDefaultLocale)
{
    // A default-constructed QLocale copies the current default, so it can be restored when the
    // test ends.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(shell::NativeLanguageName(), "Deutsch (Deutschland)");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    EXPECT_EQ(shell::NativeLanguageName(), "British English (United Kingdom)");
    QLocale::setDefault(saved);
}

TEST(ShellTest, FoldersFollowTheDesktopStandard)
{
    EXPECT_EQ(shell::FolderPath(shell::Folder::System), "/etc");
    // The user data folder is expected to be XDG_DATA_HOME exactly as the environment gives it.
    EXPECT_EQ(shell::FolderPath(shell::Folder::UserAppData), qEnvironmentVariable("XDG_DATA_HOME"));
    EXPECT_EQ(shell::FolderPath(shell::Folder::Executable), QCoreApplication::applicationDirPath());
    EXPECT_FALSE(shell::FolderPath(shell::Folder::Temp).endsWith('/'));
    // The numeric form gives the same paths as the named folders, and an unknown number gives an
    // empty string.
    EXPECT_EQ(shell::CsidlFolder(0x24), "/etc");
    EXPECT_EQ(shell::CsidlFolder(0x1a), qEnvironmentVariable("XDG_DATA_HOME"));
    EXPECT_EQ(shell::CsidlFolder(9999), QString());
}

TEST(ShellTest, ProcessListHoldsThisProcess)
{
    const auto list = shell::Processes();
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    bool found = false;
    // The test passes if any entry has both this process's id and the file name of its executable.
    for (const auto& p : list)
        found = found || (p.pid == shell::CurrentProcessId() && p.exeName == self);
    EXPECT_TRUE(found);
    EXPECT_FALSE(shell::UserName().isEmpty());
    EXPECT_FALSE(shell::ComputerName().isEmpty());
    QUuid a, b;
    EXPECT_TRUE(shell::CreateGuid(a));
    EXPECT_TRUE(shell::CreateGuid(b));
    // Two GUIDs made one after the other must differ.
    EXPECT_NE(a, b);
}

TEST(VersionNoteTest, OwnExecutableCarriesTheProjectVersion)
{
    const auto rec = shell::ReadVersionNote(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->major, 1u);
    EXPECT_EQ(rec->minor, 0u);
    EXPECT_EQ(rec->release, 0u);
    EXPECT_EQ(rec->build, 0u);
}

TEST(VersionNoteTest, FilesWithoutTheNoteGiveNothing)
{
    QTemporaryDir dir;
    QFile text(dir.filePath("plain.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    // The literal is split because E and F are hex digits, and "\x7fELF" would be read as a single
    // escape.
    text.write("\x7f"
               "ELF not really");
    text.close();
    // A file that starts with the ELF magic but has nothing behind it, a missing path and a folder
    // must all give nothing.
    EXPECT_FALSE(shell::ReadVersionNote(text.fileName()));
    EXPECT_FALSE(shell::ReadVersionNote(dir.filePath("missing")));
    EXPECT_FALSE(shell::ReadVersionNote(dir.path()));
    // A system program is an ELF file with notes, but none of ours.
    if (QFile::exists("/bin/sh")) {
        EXPECT_FALSE(shell::ReadVersionNote("/bin/sh"));
    }
}

// A minimal ELF image with one note section, built field by field.
QByteArray elfWithNote(bool is64, bool big, const QByteArray& notes)
{
    // Writes the low n bytes of v at offset at, least significant byte first, or mirrored within
    // the n bytes for big-endian; for example, 0x1234 with n = 2 becomes 34 12 little-endian and
    // 12 34 big-endian.
    auto put = [big](QByteArray& b, qsizetype at, std::uint64_t v, int n) {
        for (int i = 0; i < n; ++i)
            b[at + (big ? n - 1 - i : i)] = char((v >> (8 * i)) & 0xff);
    };
    // ELF header sizes are 52 or 64 bytes, and section header entries are 40 or 64 bytes, for
    // 32-bit or 64-bit images.
    const int ehsize = is64 ? 64 : 52;
    const int shentsize = is64 ? 64 : 40;
    QByteArray b(ehsize, '\0');
    b.replace(0, 4,
              "\x7f"
              "ELF");
    // EI_CLASS: 1 is 32-bit, 2 is 64-bit; EI_DATA: 1 is little-endian, 2 is big-endian.
    b[4] = char(is64 ? 2 : 1);
    b[5] = char(big ? 2 : 1);
    // The notes sit directly after the header, at offset 52 or 64, with the section table behind
    // them.
    const qsizetype notesAt = b.size();
    b += notes;
    const qsizetype shoff = b.size();
    b += QByteArray(shentsize * 2, '\0'); // a null section, then the note
    const int word = is64 ? 8 : 4;
    // e_shoff, then e_shentsize and e_shnum = 2, at their offsets for each class.
    put(b, is64 ? 40 : 32, std::uint64_t(shoff), word);
    put(b, is64 ? 58 : 46, std::uint64_t(shentsize), 2);
    put(b, is64 ? 60 : 48, 2, 2);
    const qsizetype sh = shoff + shentsize;
    put(b, sh + 4, 7, 4); // SHT_NOTE
    // sh_offset and sh_size of the note section point at the notes, and sh_addralign is set to 4.
    put(b, sh + (is64 ? 24 : 16), std::uint64_t(notesAt), word);
    put(b, sh + (is64 ? 32 : 20), std::uint64_t(notes.size()), word);
    put(b, sh + (is64 ? 48 : 32), 4, word);
    return b;
}

QByteArray note(bool big, const QByteArray& name, std::uint32_t type, const QList<std::uint32_t>& words)
{
    QByteArray n;
    auto u32 = [&n, big](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            n += char((v >> (8 * (big ? 3 - i : i))) & 0xff);
    };
    // namesz counts the terminating zero, so "GNU" gives 4 and a six-letter name gives 7, which
    // the loop below pads to 8; descsz is 4 bytes per word, 20 for five words.
    u32(std::uint32_t(name.size() + 1));
    u32(std::uint32_t(words.size() * 4));
    u32(type);
    n += name + '\0';
    while (n.size() % 4)
        n += '\0';
    for (auto w : words)
        u32(w);
    return n;
}

TEST(VersionNoteTest, ParsesEveryElfKindAndSkipsForeignNotes)
{
    const QList<std::uint32_t> version{2, 0, 5, 17, 36};
    for (bool is64 : {false, true}) {
        for (bool big : {false, true}) {
            // The note searched for comes last, after one with a foreign name and one with the
            // right name but the wrong type, so the parser must match both name and type.
            const QByteArray notes = note(big, "GNU", 3, {1, 2, 3, 4, 5})
                + note(big, "Focimo", 1, version) // wrong type
                + note(big, "Focimo", shell::VersionNoteType, version);
            const auto rec = shell::ParseVersionNote(elfWithNote(is64, big, notes));
            ASSERT_TRUE(rec) << is64 << big;
            EXPECT_EQ(*rec, (shell::VersionRecord{2, 0, 5, 17, 36}));
        }
    }
}

TEST(VersionNoteTest, DamagedImagesGiveNothing)
{
    // This good image is 64-bit little-endian, so its notes start at offset 64.
    const QByteArray good = elfWithNote(true, false, note(false, "Focimo", shell::VersionNoteType, {1, 2, 3, 4, 0}));
    ASSERT_TRUE(shell::ParseVersionNote(good));
    // Every prefix, and the note's size field made huge.
    for (qsizetype n = 0; n < good.size(); ++n)
        EXPECT_FALSE(shell::ParseVersionNote(good.left(n))) << n;
    QByteArray huge = good;
    // The note's header is namesz at 64 and descsz at 68; with these two bytes set, descsz reads
    // 0x7f0000ff little-endian, far past the end of the image.
    huge[64 + 4] = char(0xff); // descsz of the note
    huge[64 + 7] = char(0x7f);
    EXPECT_FALSE(shell::ParseVersionNote(huge));
    QByteArray badClass = good;
    // EI_CLASS 3 is neither 32-bit nor 64-bit.
    badClass[4] = 3;
    EXPECT_FALSE(shell::ParseVersionNote(badClass));
}

} // namespace

#include "ShellTest.moc"
