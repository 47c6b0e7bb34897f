#pragma once

#include <QString>
#include <QTreeView>

class QFileSystemModel;

// The tree of the file system's folders, from its root, with the desktop's
// folder icons. Folder names cannot be edited; a right click selects. The
// tree does not follow changes on disk by itself.
class TShellTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TShellTreeView(QWidget* parent = nullptr);

    // The selected folder's path, empty when none is selected.
    QString SelectedPath() const;
    // Selects the folder and shows it; false when the tree has no such
    // folder (it does not exist or is not a folder).
    bool SetSelectedPath(const QString& path);
    QFileSystemModel* FileSystemModel() const { return m_model; }

signals:
    // The selected folder changed.
    void Change(const QString& path);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QFileSystemModel* m_model;
    // While the model takes rows away or rearranges them, the current folder
    // moves without anybody choosing another one.
    bool m_modelChanging = false;
};
