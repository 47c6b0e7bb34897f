#pragma once

#include <QTabWidget>

class TTabSheet;

// A tab control whose pages are TTabSheets; a page's Caption is its tab text.
class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);

    // Creates a page, owned by this control, at the end.
    TTabSheet* AddPage(const QString& name, const QString& caption);

    int PageCount() const { return count(); }
    TTabSheet* Pages(int index) const;
    int ActivePageIndex() const { return currentIndex(); }
    void SetActivePageIndex(int index) { setCurrentIndex(index); }

    // Width of every tab in pixels; 0 sizes each tab to its caption.
    int TabWidth() const;
    void SetTabWidth(int width);
};

class TTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TTabSheet(QWidget* parent = nullptr);

    TPageControl* PageControl() const { return m_pageControl; }
    QString Caption() const;
    void SetCaption(const QString& caption);
    bool TabVisible() const;
    void SetTabVisible(bool visible);

private:
    friend class TPageControl;
    TPageControl* m_pageControl = nullptr;
    QString m_caption;
};
