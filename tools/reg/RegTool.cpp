// focimo-reg: saves, restores and compares settings branches as text, for
// administrators. Exit status 0 on success, 1 when a value or file could not
// be read or written (each failure on standard error), 2 on wrong usage.

#include "platform/registry/RegistryStore.h"
#include "platform/registry/RootKey.h"
#include "registry/RegistryHandler.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

const char* const Usage = "Usage:\n"
                          "  focimo-reg export KEY [-o FILE]       write the branch at KEY with its subkeys as text\n"
                          "                                        to FILE (replaced whole) or standard output\n"
                          "  focimo-reg import FILE [--target KEY] write the text of FILE (\"-\": standard input)\n"
                          "                                        into the settings: below the user's root, or,\n"
                          "                                        with --target, the exported key's values into\n"
                          "                                        KEY and its subkeys below KEY\n"
                          "  focimo-reg compare KEY1 KEY2          say whether both branches hold the same values\n"
                          "                                        in the same order (\"equal\" or \"different\")\n"
                          "  focimo-reg --help                     this text\n"
                          "\n"
                          "KEY is a root name and a path, for example\n"
                          "  HKEY_CURRENT_USER\\SOFTWARE\\Corvane\\Lumora-Hybrid\\WorkConfig\\Camera01\n"
                          "(HKCU and HKLM count too). FOCIMO_SETTINGS_DIR moves the stores.\n"
                          "Exit status: 0 success, 1 a value or file could not be read or written,\n"
                          "2 wrong usage.\n";

struct KeyName {
    HKEY root;
    QString path;
};

void say(const QString& text)
{
    std::fprintf(stderr, "focimo-reg: %s\n", qPrintable(text));
}

int usage(const QString& why)
{
    say(why);
    std::fputs("Try 'focimo-reg --help'.\n", stderr);
    return ExitUsage;
}

std::optional<KeyName> parseKey(const QString& text)
{
    const auto slash = text.indexOf(QLatin1Char('\\'));
    const auto root = registry::RootKeyFromName(slash < 0 ? text : text.left(slash));
    if (!root || registry::DatabasePath(*root).isEmpty())
        return std::nullopt;
    return KeyName{*root, slash < 0 ? QString() : text.mid(slash + 1)};
}

class Tool {
public:
    Tool()
    {
        m_handler.SetOnError([this](QObject*, const QString& text) {
            say(text);
            ++m_failures;
        });
    }

    int exportBranch(const KeyName& key, const QString& file)
    {
        if (!exists(key))
            return ExitFailed;
        QStringList lines;
        m_handler.ExportRegistryBranch(key.root, key.path, &lines, true, true);
        const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        if (file.isEmpty() || file == QLatin1String("-")) {
            if (std::fwrite(text.constData(), 1, std::size_t(text.size()), stdout) != std::size_t(text.size())
                || std::fflush(stdout) != 0) {
                say(QStringLiteral("cannot write to standard output"));
                return ExitFailed;
            }
        } else {
            // Replaced whole or not at all: a failed export leaves the old file.
            QSaveFile out(file);
            if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size() || !out.commit()) {
                say(QStringLiteral("cannot write %1: %2").arg(file, out.errorString()));
                return ExitFailed;
            }
        }
        return result();
    }

    int importText(const QString& file, const std::optional<KeyName>& target)
    {
        QFile in;
        const bool fromStdin = file == QLatin1String("-");
        const bool opened = fromStdin ? in.open(stdin, QIODevice::ReadOnly) :
                                        (in.setFileName(file), in.open(QIODevice::ReadOnly));
        if (!opened) {
            say(QStringLiteral("cannot read %1: %2").arg(file, in.errorString()));
            return ExitFailed;
        }
        const QByteArray data = in.readAll();
        if (in.error() != QFileDevice::NoError) {
            say(QStringLiteral("cannot read %1: %2").arg(file, in.errorString()));
            return ExitFailed;
        }
        QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
        for (QString& line : lines)
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        if (target) {
            const QString path = target->path.isEmpty() ? QStringLiteral("\\") : target->path;
            m_handler.ImportConfiguration(&lines, target->root, path);
        } else {
            m_handler.ImportConfiguration(&lines, HKEY_CURRENT_USER, QString());
        }
        return result();
    }

    int compare(const KeyName& a, const KeyName& b)
    {
        if (!exists(a) || !exists(b))
            return ExitFailed;
        const bool even = m_handler.IsEven(a.root, a.path, b.root, b.path);
        if (m_failures > 0)
            return ExitFailed;
        std::puts(even ? "equal" : "different");
        return ExitOk;
    }

private:
    bool exists(const KeyName& key)
    {
        const auto found = registry::Key::Find(key.root, key.path);
        if (found.status == registry::ReadStatus::Found)
            return true;
        say(found.status == registry::ReadStatus::Failed ?
                QStringLiteral("cannot read key %1: %2").arg(key.path, found.error) :
                QStringLiteral("no key %1\\%2").arg(registry::RootKeyName(key.root), key.path));
        return false;
    }
    int result() const { return m_failures > 0 ? ExitFailed : ExitOk; }

    TRegistryHandler m_handler;
    int m_failures = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(Usage, stdout);
        return ExitOk;
    }
    if (args.isEmpty())
        return usage(QStringLiteral("a command is missing"));
    const QString command = args.takeFirst();
    const auto takeOption = [&](const QString& name, QString* value) {
        const auto at = args.indexOf(name);
        if (at < 0)
            return true;
        if (at + 1 >= args.size())
            return false;
        *value = args.at(at + 1);
        args.remove(at, 2);
        return true;
    };
    Tool tool;
    if (command == QLatin1String("export")) {
        QString file;
        if (!takeOption(QStringLiteral("-o"), &file) || args.size() != 1)
            return usage(QStringLiteral("export takes one KEY and an optional -o FILE"));
        const auto key = parseKey(args.first());
        if (!key)
            return usage(QStringLiteral("not a key with a known root: %1").arg(args.first()));
        return tool.exportBranch(*key, file);
    }
    if (command == QLatin1String("import")) {
        QString targetText;
        if (!takeOption(QStringLiteral("--target"), &targetText) || args.size() != 1)
            return usage(QStringLiteral("import takes one FILE and an optional --target KEY"));
        std::optional<KeyName> target;
        if (!targetText.isEmpty()) {
            target = parseKey(targetText);
            if (!target)
                return usage(QStringLiteral("not a key with a known root: %1").arg(targetText));
        }
        return tool.importText(args.first(), target);
    }
    if (command == QLatin1String("compare")) {
        if (args.size() != 2)
            return usage(QStringLiteral("compare takes two KEYs"));
        const auto a = parseKey(args.at(0));
        const auto b = parseKey(args.at(1));
        if (!a || !b)
            return usage(QStringLiteral("not a key with a known root: %1").arg(a ? args.at(1) : args.at(0)));
        return tool.compare(*a, *b);
    }
    return usage(QStringLiteral("unknown command %1").arg(command));
}
