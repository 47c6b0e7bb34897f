#pragma once

#include <QStackedWidget>

class TPage;

// A stack of pages of which one is visible, chosen by PageIndex.
class TNotebook : public QStackedWidget {
    Q_OBJECT
public:
    explicit TNotebook(QWidget* parent = nullptr);

    TPage* AddPage(const QString& caption);
    int PageIndex() const { return currentIndex(); }
    void SetPageIndex(int index) { setCurrentIndex(index); }
    QString ActivePage() const;
    QStringList Pages() const;
};

// One page of a TNotebook; its Caption is the page's name in the list.
class TPage : public QWidget {
    Q_OBJECT
public:
    explicit TPage(QWidget* parent = nullptr);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }

private:
    QString m_caption;
};
