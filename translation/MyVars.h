#pragma once

#include <QObject>
#include <QStringList>

#include <utility>

// Translatable free texts that belong to no control (status texts and the
// like), addressed by index. The translator replaces them from a language
// file like a list control's items.
class TMyVars : public QObject {
    Q_OBJECT
public:
    explicit TMyVars(QObject* owner = nullptr);

    QStringList Strings() const { return m_strings; }
    void SetStrings(const QStringList& strings) { m_strings = strings; }
    void SetString(int index, const QString& text);
    int Count() const { return int(m_strings.size()); }

    // Whether GetVar turns the two characters \n (either case) into CR LF.
    bool LineBreaks() const { return m_lineBreaks; }
    void SetLineBreaks(bool on) { m_lineBreaks = on; }

    // The text at index, or alternative when there is none.
    QString GetVar(int index, const QString& alternative) const;

    // One text per line. Loading is false when the file is missing or
    // unreadable (the texts stay); saving replaces the file atomically, in
    // ANSI unless a text needs more, then in UTF-8 with its mark.
    bool LoadFromFile(const QString& fileName);
    bool SaveToFile(const QString& fileName) const;

    // A control that a window builds itself (no component of its own) and
    // whose words are the text at index: the translator's editor, picking
    // it, opens these texts at that row.
    void MarkControl(QObject* control, int index);
    // The texts and row a control was marked with; null when none.
    static std::pair<TMyVars*, int> MarkOf(const QObject* control);

private:
    QStringList m_strings;
    bool m_lineBreaks = true;
};
