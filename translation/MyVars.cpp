/*
 * Keeps an indexed list of free texts that loads from and saves to a language file, hands texts
 * out with a fallback, and tags controls with two dynamic properties naming the list and a row, so
 * MarkOf can later recover both.
 */
#include "translation/MyVars.h"

#include "translation/LanguageFile.h"
#include "utilities/AnsiCodePage.h"

#include <QFileInfo>

TMyVars::TMyVars(QObject* owner) : QObject(owner) { }

void TMyVars::SetString(int index, const QString& text)
{
    if (index >= 0 && index < Count())
        m_strings[index] = text;
}

QString TMyVars::GetVar(int index, const QString& alternative) const
{
    QString result = index >= 0 && index < Count() ? m_strings[index] : alternative;
    // The match is case-insensitive, so both \n and \N become CR LF, and the alternative is
    // converted too.
    if (m_lineBreaks)
        result.replace(QLatin1String("\\n"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    return result;
}

bool TMyVars::LoadFromFile(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    TLdbText text;
    if (!ReadLdbFile(fileName, text))
        return false;
    // Reached only after a successful read, so a failed load keeps the previous texts.
    m_strings = text.Lines;
    return true;
}

bool TMyVars::SaveToFile(const QString& fileName) const
{
    TLdbText text;
    text.Lines = m_strings;
    const QString all = m_strings.join(QChar(u'\n'));
    // ANSI as the original wrote; a text the code page cannot hold would be
    // lost there, so such lists go out as UTF-8, which reading detects.
    text.Encoding = ansi::ToUnicode(ansi::FromUnicode(all)) == all ? TLdbEncoding::Ansi : TLdbEncoding::Utf8;
    return WriteLdbFile(fileName, text);
}

namespace {
const char* const kMarkList = "_textList";
const char* const kMarkRow = "_textRow";
} // namespace

void TMyVars::MarkControl(QObject* control, int index)
{
    control->setProperty(kMarkList, QVariant::fromValue(static_cast<QObject*>(this)));
    control->setProperty(kMarkRow, index);
}

std::pair<TMyVars*, int> TMyVars::MarkOf(const QObject* control)
{
    auto* vars = qobject_cast<TMyVars*>(control->property(kMarkList).value<QObject*>());
    bool ok = false;
    // A missing row property leaves ok false, so a control with only one of the two marks counts
    // as unmarked.
    const int row = control->property(kMarkRow).toInt(&ok);
    if (!vars || !ok)
        return {nullptr, -1};
    return {vars, row};
}
