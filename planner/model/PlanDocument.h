#pragma once

// The camera plan being worked on: its cameras, what the geometry makes of
// each (kept up to date: an edit computes the rows it changed, and nothing
// else), the project's fields and unit, and the undo steps. Every change
// goes through the undo stack, so that undo and redo bring back exactly
// what was there; the project counts as modified while the stack is away
// from the state last opened or saved.
//
// Edits are refused, with the reason in LastError(), when a camera would
// hold what a plan cannot (CheckCamera) or a row does not exist; a refused
// edit changes nothing and leaves no undo step.

#include "lens/CameraGeometry.h"
#include "planner/model/PlanProject.h"

#include <QList>
#include <QObject>
#include <QUndoStack>

#include <cstdint>
#include <functional>
#include <vector>

namespace planner {

class PlanDocument : public QObject {
    Q_OBJECT

public:
    explicit PlanDocument(QObject* parent = nullptr);
    ~PlanDocument() override;

    int Count() const { return int(m_project.Cameras.size()); }
    const PlanCamera& Camera(int row) const { return m_project.Cameras[std::size_t(row)]; }
    // What the geometry makes of the camera of a row; a camera it cannot
    // compute has its problem here.
    const lens::CameraView& View(int row) const { return m_views[std::size_t(row)]; }
    const PlanProject& Project() const { return m_project; }
    const ProjectInfo& Info() const { return m_project.Info; }
    LengthUnit Unit() const { return m_project.Unit; }
    QStringList Names() const;

    QUndoStack* UndoStack() { return &m_undo; }
    bool IsModified() const { return !m_undo.isClean(); }
    // The file last opened or saved; empty for a new project.
    QString FilePath() const { return m_filePath; }
    QString LastError() const { return m_lastError; }

    // Each of these is one undo step; false when refused.
    // undoText names the step (default "Edit <name>").
    bool SetCamera(int row, const PlanCamera& camera, const QString& undoText = {});
    bool InsertCameras(int at, const std::vector<PlanCamera>& cameras, const QString& undoText = {});
    // A new camera (NewCamera) named "Camera <n>" (in the words of
    // SetNewCameraName), the next of that series, at the end or at a row.
    bool AddCamera(int at = -1);
    void SetNewCameraName(const QString& stem) { m_newCameraName = stem; }
    // The name AddCamera would give.
    QString NextCameraName() const;
    // Copies of the rows, after the last of them, each named as the next of
    // its series.
    bool DuplicateCameras(QList<int> rows);
    bool RemoveCameras(QList<int> rows);
    // Each of the rows one place up (step -1) or down (step 1); refused when
    // one of them is already first or last.
    bool MoveCameras(QList<int> rows, int step);
    bool SetInfo(InfoField field, const QString& text);
    // The site plan whole (its drawing, scale, walls and zones), as one undo
    // step named undoText; refused beyond what a project file holds. A
    // camera's place is the camera's (SetCamera).
    bool SetSitePlan(const SitePlan& site, const QString& undoText);
    bool SetUnit(LengthUnit unit);

    // Starts over with a project (a new one, or one read from filePath): no
    // undo step; the stack is cleared and the project is not modified. The
    // cameras are taken as they are (a project file checks them on reading).
    void Reset(PlanProject project = {}, const QString& filePath = {});
    // Opens a project file; when it cannot be read, *error says why and the
    // document stays as it was.
    bool Open(const QString& path, QString* error = nullptr);
    // Writes the project to path (replacing it whole); the project is then
    // not modified and path is its file.
    bool Save(const QString& path, QString* error = nullptr);

    // How often the geometry was asked, for tests and benchmarks.
    std::int64_t Evaluations() const { return m_evaluations; }
    void RecomputeAll();

signals:
    void camerasAboutToBeInserted(int first, int last);
    void camerasInserted(int first, int last);
    void camerasAboutToBeRemoved(int first, int last);
    void camerasRemoved(int first, int last);
    // A row moves one place: from is its row before, to its row after.
    void cameraAboutToBeMoved(int from, int to);
    void cameraMoved(int from, int to);
    void cameraChanged(int row);
    void aboutToReset();
    void wasReset();
    void infoChanged(planner::InfoField field);
    void siteChanged();
    void unitChanged(planner::LengthUnit unit);
    void modifiedChanged(bool modified);
    void filePathChanged(const QString& path);

private:
    bool refuse(const QString& why);
    void push(const QString& text, std::function<void()> redo, std::function<void()> undo);
    void evaluate(int row);
    void replaceAt(int row, const PlanCamera& camera);
    void insertAt(int at, const std::vector<PlanCamera>& cameras);
    void removeRange(int first, int last);
    void swapWithNext(int row);
    void setInfoField(InfoField field, const QString& text);
    void setUnitValue(LengthUnit unit);
    void setSiteValue(SitePlan site, const QString& recordedAt);

    PlanProject m_project;
    std::vector<lens::CameraView> m_views;
    QUndoStack m_undo;
    QString m_filePath;
    QString m_lastError;
    QString m_newCameraName = QStringLiteral("Camera");
    std::int64_t m_evaluations = 0;
};

} // namespace planner
