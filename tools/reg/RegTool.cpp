// focimo-reg: saves, restores and compares settings branches as text, for
// administrators. Exit status as Linux tools have it: 0 done, 1 something
// failed (named on standard error) or, for compare, the branches differ,
// 2 wrong usage or, for compare, trouble.

#include "platform/registry/RegistryStore.h"
#include "platform/registry/RootKey.h"
#include "platform/shell/AtomicFile.h"
#include "platform/shell/CommandLineTool.h"
#include "platform/shell/RegularFile.h"
#include "registry/ImportReader.h"
#include "registry/RegistryHandler.h"
#include "utilities/ConfigConstants.h"
#include "utilities/EscapeText.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitDifferent = 1;
constexpr int ExitUsage = 2;
constexpr int ExitTrouble = 2;
constexpr const char* Program = "focimo-reg";

// The export text's placeholder for the global configuration key.
constexpr auto GlobalToken = "GLOBAL_REG_KEY\\";
// As deep as a key lies.
constexpr int MaxDepth = registry::MaxKeyDepth;
// How long an import waits for "REGSYNC", as a module's handler does.
constexpr int ImportSyncTimeoutMs = 5000;
// Beyond this many differences in a row the two stretches are shown whole
// rather than searched for their shortest difference.
constexpr int MaxEditDistance = 1000;

QString usageText()
{
    QString globalKey = cfgKeyGlobal;
    if (globalKey.endsWith(QLatin1Char('\\')))
        globalKey.chop(1);
    return QStringLiteral("Usage: focimo-reg COMMAND ...\n"
                          "Export, import and compare branches of the settings store as text.\n"
                          "\n"
                          "  focimo-reg export KEY [-o FILE]\n"
                          "      Write the branch at KEY with its subkeys as text, to FILE (replaced\n"
                          "      whole, or left as it was) or to standard output.\n"
                          "  focimo-reg import FILE [--target KEY]\n"
                          "      Write the text of FILE (\"-\": standard input) into the settings: each\n"
                          "      section where its header says, below the user's root; with --target,\n"
                          "      the first section's values into KEY and the sections below it below\n"
                          "      KEY, in one transaction: a crash or a failing store leaves none of it. A\n"
                          "      number that cannot be read is written as the text format says (0)\n"
                          "      and its line named on standard error; the exit status is then 1.\n"
                          "      The text must be UTF-8 without NUL bytes, with lines of at most %2 MiB,\n"
                          "      %3 MiB in all, values of at most %4 MiB and keys at most %5 levels\n"
                          "      deep; a text that is not is refused where it breaks a rule, and none\n"
                          "      of it is kept. The import waits, as the modules do, while a module\n"
                          "      holds the settings' lock \"REGSYNC\", for up to %6 seconds.\n"
                          "      A text without a section header (\"[HKEY_CURRENT_USER\\...]\"), or one\n"
                          "      whose lines below its headers are none the import reads, is refused\n"
                          "      so, with status 1.\n"
                          "  focimo-reg compare KEY1 KEY2\n"
                          "      Compare the values of two branches, key by key in the export's order\n"
                          "      (the names of the keys do not count). Prints nothing when they are\n"
                          "      equal; else each value only KEY1 has with \"-\" and each only KEY2\n"
                          "      has with \"+\", as SUBKEY\\NAME=VALUE in the forms of the export.\n"
                          "  focimo-reg --help\n"
                          "      This text.\n"
                          "  focimo-reg --version\n"
                          "      The program's version.\n"
                          "\n"
                          "KEY is a root key and a path, for example\n"
                          "  HKEY_CURRENT_USER\\GLOBAL_REG_KEY\\WorkConfig\\Camera01\n"
                          "HKCU and HKLM stand for HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE, and\n"
                          "GLOBAL_REG_KEY, as in exported text, for the program's own key:\n"
                          "  %1\n"
                          "\n"
                          "The settings of HKCU live in ~/.config/focimo/user-registry.db (or below\n"
                          "$XDG_CONFIG_HOME), those of HKLM in /var/lib/focimo/machine-registry.db;\n"
                          "FOCIMO_SETTINGS_DIR names another folder for both.\n"
                          "\n"
                          "Exit status: 0 done (compare: equal); 1 a value or file could not be read\n"
                          "or written (compare: the branches differ); 2 wrong usage (compare: also\n"
                          "a key or store that could not be read).\n")
        .arg(globalKey)
        .arg(registry::MaxImportLineBytes / (1024 * 1024))
        .arg(registry::MaxImportTextBytes / (1024 * 1024))
        .arg(TRegistryHandler::MaxImportValueBytes / (1024 * 1024))
        .arg(registry::MaxKeyDepth)
        .arg(ImportSyncTimeoutMs / 1000);
}

struct KeyName {
    HKEY root;
    QString path;
    QString typed; // as given, for messages
};

// Messages quote names and lines of the input: their control characters
// are shown, never sent to the terminal.
void say(const QString& text)
{
    std::fprintf(stderr, "focimo-reg: %s\n", textescape::EscapeControls(text).toLocal8Bit().constData());
}

int usage(const QString& why)
{
    return shell::WrongUsage(Program, why);
}

// What a line of import text is, as the import reads it.
enum class ImportLine {
    Skipped,
    Header,
    Value,
    Unread
};

ImportLine kindOfImportLine(const QString& line)
{
    // An export writes a value of a kind the text has no form for as two
    // double quotes, which the import skips as meant.
    if (line.trimmed().isEmpty() || line == QLatin1String("\"\""))
        return ImportLine::Skipped;
    if (line.startsWith(QLatin1Char('[')))
        return ImportLine::Header;
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return ImportLine::Unread;
    const QStringView value = QStringView(line).mid(equals + 1);
    if (value.isEmpty())
        return ImportLine::Skipped;
    for (const char* form : {"\"", "dword:", "float:", "hex:"}) {
        if (value.startsWith(QLatin1String(form)))
            return ImportLine::Value;
    }
    return ImportLine::Unread;
}

bool writeOut(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout) == std::size_t(bytes.size());
}

bool hasLoneSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

// A root name and a path; the export text's placeholder stands for the
// global configuration key, with or without its closing separator.
std::optional<KeyName> parseKey(const QString& text)
{
    const auto slash = text.indexOf(QLatin1Char('\\'));
    const auto root = registry::RootKeyFromName(slash < 0 ? text : text.left(slash));
    if (!root || registry::DatabasePath(*root).isEmpty())
        return std::nullopt;
    QString path = slash < 0 ? QString() : text.mid(slash + 1);
    const bool lent = !path.endsWith(QLatin1Char('\\'));
    if (lent)
        path += QLatin1Char('\\');
    path.replace(QLatin1String(GlobalToken), cfgKeyGlobal, Qt::CaseInsensitive);
    if (lent)
        path.chop(1);
    return KeyName{*root, path, text};
}

// A value line of a branch and the key it lies in, relative to the branch.
struct ValueLine {
    QString key;
    QString line;
};

enum class Step {
    Same,
    OnlyFirst,
    OnlySecond,
};

// The shortest way from a to b (Myers): which lines both have, in order, and
// which only one has. Lines compare by their text alone.
std::vector<std::pair<Step, qsizetype>> shortestEdit(const std::vector<ValueLine>& a, const std::vector<ValueLine>& b,
                                                     qsizetype from, qsizetype aEnd, qsizetype bEnd)
{
    const qsizetype n = aEnd - from;
    const qsizetype m = bEnd - from;
    const auto same = [&](qsizetype x, qsizetype y) {
        return a[std::size_t(from + x)].line == b[std::size_t(from + y)].line;
    };
    const qsizetype limit = std::min<qsizetype>(n + m, MaxEditDistance);
    // v[k + offset]: the furthest x on diagonal k; one copy kept per round.
    const qsizetype offset = limit + 1;
    std::vector<qsizetype> v(std::size_t(2 * offset + 1), 0);
    // The diagonals -d..d of v before round d, for the way back.
    std::vector<std::vector<qsizetype>> rounds;
    qsizetype found = -1;
    for (qsizetype d = 0; d <= limit && found < 0; ++d) {
        rounds.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        for (qsizetype k = -d; k <= d; k += 2) {
            qsizetype x = (k == -d || (k != d && v[std::size_t(k - 1 + offset)] < v[std::size_t(k + 1 + offset)])) ?
                v[std::size_t(k + 1 + offset)] :
                v[std::size_t(k - 1 + offset)] + 1;
            qsizetype y = x - k;
            while (x < n && y < m && same(x, y)) {
                ++x;
                ++y;
            }
            v[std::size_t(k + offset)] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    std::vector<std::pair<Step, qsizetype>> steps;
    if (found < 0) {
        // Too far apart to search: all of one stretch, then all of the other.
        for (qsizetype x = 0; x < n; ++x)
            steps.emplace_back(Step::OnlyFirst, from + x);
        for (qsizetype y = 0; y < m; ++y)
            steps.emplace_back(Step::OnlySecond, from + y);
        return steps;
    }
    qsizetype x = n;
    qsizetype y = m;
    for (qsizetype d = found; d > 0; --d) {
        const std::vector<qsizetype>& before = rounds[std::size_t(d)];
        const qsizetype k = x - y;
        const bool down = k == -d || (k != d && before[std::size_t(k - 1 + d)] < before[std::size_t(k + 1 + d)]);
        const qsizetype prevK = down ? k + 1 : k - 1;
        const qsizetype prevX = before[std::size_t(prevK + d)];
        const qsizetype prevY = prevX - prevK;
        while (x > prevX && y > prevY) {
            --x;
            --y;
            steps.emplace_back(Step::Same, from + x);
        }
        if (down)
            steps.emplace_back(Step::OnlySecond, from + prevY);
        else
            steps.emplace_back(Step::OnlyFirst, from + prevX);
        x = prevX;
        y = prevY;
    }
    while (x > 0 && y > 0) {
        --x;
        --y;
        steps.emplace_back(Step::Same, from + x);
    }
    std::reverse(steps.begin(), steps.end());
    return steps;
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
        // A name or text may hold any 16-bit units, and a surrogate without
        // its partner is none that UTF-8 can write: said, never dropped.
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (!hasLoneSurrogate(lines.at(i)))
                continue;
            say(QStringLiteral("line %1 of the text (%2) holds a surrogate without its partner, which UTF-8 cannot "
                               "write; it is written as \"?\"")
                    .arg(i + 1)
                    .arg(lines.at(i).left(60)));
            ++m_failures;
        }
        const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
        if (file.isEmpty() || file == QLatin1String("-")) {
            // A failed write is said when the program ends.
            if (!writeOut(text) || std::fflush(stdout) != 0)
                return ExitFailed;
        } else {
            // Replaced whole or not at all: a failed export, or one the
            // power cut short, leaves the old file.
            QString why;
            if (!shell::ReplaceFile(file, text, &why)) {
                say(QStringLiteral("cannot write %1: %2").arg(file, why));
                return ExitFailed;
            }
        }
        return m_failures > 0 ? ExitFailed : ExitOk;
    }

    int importText(const QString& file, const std::optional<KeyName>& target)
    {
        QFile in;
        const bool fromStdin = file == QLatin1String("-");
        // A FIFO or a device is refused at once; a pipe given as /dev/fd/N
        // is a stream as standard input is. The reader's limits hold for both.
        QString refusal;
        bool opened = false;
        if (fromStdin) {
            opened = in.open(stdin, QIODevice::ReadOnly);
        } else if (const int fd = shell::OpenRegularFileOrStream(file, &refusal); fd >= 0) {
            opened = in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
            if (!opened)
                ::close(fd);
        }
        if (!opened) {
            say(QStringLiteral("cannot read %1: %2").arg(file, refusal.isEmpty() ? in.errorString() : refusal));
            return ExitFailed;
        }
        // Written as the format says, but named: a number that could not be
        // read is most likely a damaged file.
        const QString shownName = fromStdin ? QStringLiteral("(standard input)") : file;
        m_handler.SetOnUnreadableNumber([&](qsizetype index, const QString& why) {
            say(QStringLiteral("%1:%2: unreadable number: %3").arg(shownName).arg(index + 1).arg(why));
            ++m_failures;
        });
        registry::ImportReader reader(&in);
        // What the text held, for a text that would import nothing.
        qint64 headers = 0;
        qint64 values = 0;
        qint64 unread = 0;
        bool refusedWhole = false;
        m_handler.SetOnImportRefused([&](qsizetype index, const QString& why) {
            // A text refused whole, before its first line, names no line.
            const bool whole = index < 0 || refusedWhole || (reader.Failed() && reader.LineNumber() == 0);
            const QString where = whole ? shownName : QStringLiteral("%1:%2").arg(shownName).arg(index + 1);
            say(QStringLiteral("%1: %2; nothing is imported").arg(where, why));
            ++m_failures;
        });
        // The text is read as it is imported, one line at a time. A text
        // that would write nothing (no section header: its values have no
        // key) or whose lines are none the import reads (another program's
        // INI file) is most likely the wrong file: refused, so that not even
        // its keys are made.
        const TImportSource source = [&](QString* line, QString* failure) {
            if (reader.Next(line)) {
                switch (kindOfImportLine(*line)) {
                case ImportLine::Header:
                    ++headers;
                    break;
                case ImportLine::Value:
                    values += headers > 0;
                    unread += headers == 0;
                    break;
                case ImportLine::Unread:
                    ++unread;
                    break;
                case ImportLine::Skipped:
                    break;
                }
                return true;
            }
            if (reader.Failed()) {
                *failure = reader.Error();
            } else if (headers == 0) {
                refusedWhole = true;
                *failure = unread == 0 ?
                    QStringLiteral("the text holds nothing to import") :
                    QStringLiteral("the text has no section header (\"[HKEY_CURRENT_USER\\...]\"), "
                                   "so its values have no key");
            } else if (values == 0 && unread > 0) {
                refusedWhole = true;
                *failure = QStringLiteral("no line below its section headers is a value the import reads "
                                          "(name=\"text\", name=dword:, name=hex:, name=float:)");
            }
            return false;
        };
        // Never between the writes of a module that holds the lock.
        m_handler.SetEnableSync(true);
        m_handler.SetSyncTimeout(ImportSyncTimeoutMs);
        if (target) {
            const QString path = target->path.isEmpty() ? QStringLiteral("\\") : target->path;
            m_handler.ImportLines(source, target->root, path);
        } else {
            m_handler.ImportLines(source, HKEY_CURRENT_USER, QString());
        }
        return m_failures > 0 ? ExitFailed : ExitOk;
    }

    int compare(const KeyName& a, const KeyName& b)
    {
        if (!exists(a) || !exists(b))
            return ExitTrouble;
        std::vector<ValueLine> first;
        std::vector<ValueLine> second;
        if (!collect(a.root, a.path, QString(), &first, 0) || !collect(b.root, b.path, QString(), &second, 0)
            || m_failures > 0)
            return ExitTrouble;
        // The lines both begin and end with are not searched.
        const qsizetype common = std::min(first.size(), second.size());
        qsizetype head = 0;
        while (head < common && first[std::size_t(head)].line == second[std::size_t(head)].line)
            ++head;
        qsizetype tail = 0;
        while (tail < common - head
               && first[first.size() - 1 - std::size_t(tail)].line
                   == second[second.size() - 1 - std::size_t(tail)].line)
            ++tail;
        if (head == qsizetype(first.size()) && head == qsizetype(second.size()))
            return ExitOk;
        QByteArray out = "--- " + a.typed.toUtf8() + "\n+++ " + b.typed.toUtf8() + "\n";
        const auto shown = [](const ValueLine& v) {
            return (v.key.isEmpty() ? v.line : v.key + QLatin1Char('\\') + v.line).toUtf8();
        };
        for (const auto& [step, at] :
             shortestEdit(first, second, head, qsizetype(first.size()) - tail, qsizetype(second.size()) - tail)) {
            if (step == Step::OnlyFirst)
                out += '-' + shown(first[std::size_t(at)]) + '\n';
            else if (step == Step::OnlySecond)
                out += '+' + shown(second[std::size_t(at)]) + '\n';
        }
        // A failed write is said when the program ends; 2, as diff has it,
        // since 1 would read as "they differ".
        if (!writeOut(out) || std::fflush(stdout) != 0)
            return ExitTrouble;
        return ExitDifferent;
    }

private:
    bool exists(const KeyName& key)
    {
        const auto found = registry::Key::Find(key.root, key.path);
        if (found.status == registry::ReadStatus::Found)
            return true;
        say(found.status == registry::ReadStatus::Failed ?
                QStringLiteral("cannot read key %1: %2").arg(key.typed, found.error) :
                QStringLiteral("no key %1").arg(key.typed));
        return false;
    }

    // The value lines of a branch in the export's order: a key's own values,
    // then each subkey's branch in turn. The lines are the handler's own.
    bool collect(HKEY root, const QString& path, const QString& relative, std::vector<ValueLine>* out, int depth)
    {
        if (depth > MaxDepth) {
            say(QStringLiteral("key %1 lies too deep to compare").arg(path));
            return false;
        }
        QStringList lines;
        m_handler.ExportRegistryBranch(root, path, &lines, false, false);
        for (QString& line : lines)
            out->push_back({relative, std::move(line)});
        const auto found = registry::Key::Find(root, path);
        if (!found.key) {
            say(QStringLiteral("cannot read key %1: %2").arg(path, found.error));
            return false;
        }
        const QStringList subKeys = found.key->SubKeyNames();
        if (subKeys.isEmpty() && !found.key->LastError().isEmpty()) {
            say(QStringLiteral("cannot list the subkeys of %1: %2").arg(path, found.key->LastError()));
            return false;
        }
        for (const QString& name : subKeys) {
            if (!collect(root, path + QLatin1Char('\\') + name,
                         relative.isEmpty() ? name : relative + QLatin1Char('\\') + name, out, depth + 1))
                return false;
        }
        return true;
    }

    TRegistryHandler m_handler;
    int m_failures = 0;
};

} // namespace

static int run(QStringList args);

int main(int argc, char** argv)
{
    shell::GuardStandardStreams();
    QCoreApplication app(argc, argv);
    const int status = run(app.arguments().mid(1));
    return shell::FinishStandardOutput(Program, status);
}

static int run(QStringList args)
{
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        writeOut(usageText().toUtf8());
        return ExitOk;
    }
    if (args == QStringList{"--version"})
        return shell::PrintVersion(Program);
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
