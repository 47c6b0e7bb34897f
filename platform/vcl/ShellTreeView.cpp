#include "platform/vcl/ShellTreeView.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMouseEvent>

TShellTreeView::TShellTreeView(QWidget* parent) : QTreeView(parent), m_model(new QFileSystemModel(this))
{
    m_model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    m_model->setReadOnly(true);
    m_model->setOption(QFileSystemModel::DontWatchForChanges, true);
    m_model->setRootPath(QDir::rootPath());
    // The model reads folders in the background: when it finds the chosen
    // folder gone, it drops its row and the view moves the current index
    // elsewhere. That is no choice of the user's and must not change the
    // folder the dialog shows. Connected before setModel, so that the flag
    // is up before the selection model moves the current index.
    auto changing = [this] { m_modelChanging = true; };
    auto changed = [this] { m_modelChanging = false; };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, changing);
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, changing);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, changing);
    setModel(m_model);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, changed);
    connect(m_model, &QAbstractItemModel::modelReset, this, changed);
    for (int c = 1; c < m_model->columnCount(); ++c)
        hideColumn(c);
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (m_modelChanging)
            return;
        emit Change(current.isValid() ? m_model->filePath(current) : QString());
    });
}

QString TShellTreeView::SelectedPath() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? m_model->filePath(current) : QString();
}

bool TShellTreeView::SetSelectedPath(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir())
        return false;
    QModelIndex index = m_model->index(info.absoluteFilePath());
    if (!index.isValid() && !(m_model->filter() & QDir::Hidden)) {
        // A folder below a hidden one: the tree shows hidden folders from
        // now on rather than refuse it.
        m_model->setFilter(m_model->filter() | QDir::Hidden);
        index = m_model->index(info.absoluteFilePath());
    }
    if (!index.isValid())
        return false;
    setCurrentIndex(index);
    scrollTo(index);
    expand(index);
    return true;
}

void TShellTreeView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid())
            setCurrentIndex(index);
    }
    QTreeView::mousePressEvent(event);
}
