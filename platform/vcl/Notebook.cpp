/*
 * Stacks captioned TPage widgets with only the current one visible; the captions live in each
 * page, not in the stack.
 */
#include "platform/vcl/Notebook.h"

#include <QStringList>

TNotebook::TNotebook(QWidget* parent) : QStackedWidget(parent) { }

TPage* TNotebook::AddPage(const QString& caption)
{
    auto* page = new TPage(this);
    page->SetCaption(caption);
    addWidget(page);
    return page;
}

QString TNotebook::ActivePage() const
{
    auto* page = qobject_cast<TPage*>(currentWidget());
    return page ? page->Caption() : QString();
}

QStringList TNotebook::Pages() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i) {
        auto* page = qobject_cast<TPage*>(widget(i));
        // A widget that is not a TPage still gets an empty entry, which keeps list positions equal
        // to stack indexes.
        out.append(page ? page->Caption() : QString());
    }
    return out;
}

TPage::TPage(QWidget* parent) : QWidget(parent) { }
