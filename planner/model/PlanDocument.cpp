/*
 * Holds an open camera plan: the project, one computed lens view per camera in m_views (same order
 * and count as the cameras), the undo stack and the file path. Each public edit first checks its
 * input. On refusal it stores the reason in m_lastError and returns false. Otherwise it pushes a
 * PlanCommand whose redo and undo lambdas call the private mutators. Those mutators are the only
 * code that changes the project, and they keep m_views in step, re-evaluate changed cameras and
 * emit the signals. The modified state is the undo stack's clean state. Reset, Open and Save set
 * the clean point and clear it as needed.
 */
#include "planner/model/PlanDocument.h"

#include "planner/model/ProjectFile.h"
#include "planner/site/SitePlanFile.h"

#include <QUndoCommand>

#include <algorithm>

namespace planner {

// An undo step that runs what the document gave it; the first redo is the
// edit itself (QUndoStack::push runs it).
class PlanCommand : public QUndoCommand {
public:
    PlanCommand(const QString& text, std::function<void()> redo, std::function<void()> undo)
        : QUndoCommand(text)
        , m_redo(std::move(redo))
        , m_undo(std::move(undo))
    {
    }
    void redo() override { m_redo(); }
    void undo() override { m_undo(); }

private:
    std::function<void()> m_redo;
    std::function<void()> m_undo;
};

namespace {

// Sorted, each once; false when one is no row.
bool checkedRows(QList<int>& rows, int count)
{
    // The rows are sorted and deduplicated in place, which is why callers take their row lists by
    // value: {3, 1, 3} becomes {1, 3}. An empty list fails.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return !rows.isEmpty() && rows.front() >= 0 && rows.back() < count;
}

// The rows as runs of neighbours: (first, last) pairs, ascending.
std::vector<std::pair<int, int>> runsOf(const QList<int>& sortedRows)
{
    // Example: sorted rows {1, 2, 3, 6} give the runs (1, 3) and (6, 6).
    std::vector<std::pair<int, int>> runs;
    for (const int row : sortedRows) {
        if (!runs.empty() && runs.back().second + 1 == row)
            runs.back().second = row;
        else
            runs.emplace_back(row, row);
    }
    return runs;
}

} // namespace

PlanDocument::PlanDocument(QObject* parent) : QObject(parent)
{
    // A step pushed after the clean point makes the plan modified. Undoing back to that point
    // makes it unmodified again.
    connect(&m_undo, &QUndoStack::cleanChanged, this, [this](bool clean) { emit modifiedChanged(!clean); });
}

PlanDocument::~PlanDocument()
{
    // The stack tells of its clearing: not to a document half gone.
    disconnect(&m_undo, nullptr, this, nullptr);
    m_undo.clear();
}

QStringList PlanDocument::Names() const
{
    QStringList names;
    names.reserve(Count());
    for (const PlanCamera& camera : m_project.Cameras)
        names.append(camera.Name);
    return names;
}

bool PlanDocument::refuse(const QString& why)
{
    // The reason stays in m_lastError until the next edit that succeeds or finds nothing to do.
    m_lastError = why;
    return false;
}

void PlanDocument::push(const QString& text, std::function<void()> redo, std::function<void()> undo)
{
    m_lastError.clear();
    // The stack takes ownership of the command and runs its redo at once, so the edit takes effect
    // here.
    m_undo.push(new PlanCommand(text, std::move(redo), std::move(undo)));
}

bool PlanDocument::SetCamera(int row, const PlanCamera& camera, const QString& undoText)
{
    if (row < 0 || row >= Count())
        return refuse(QStringLiteral("there is no camera %1").arg(row + 1));
    if (const QString problem = CheckCamera(camera); !problem.isEmpty())
        return refuse(problem);
    // A copy is kept, since undo has to restore the camera as it was before.
    const PlanCamera before = Camera(row);
    // An equal camera pushes no step, so the plan does not become modified.
    if (SameCamera(before, camera)) {
        m_lastError.clear();
        return true;
    }
    // The row index is captured rather than the camera itself: undo and redo run in stack order,
    // and that order puts the rows back where they were when this step was recorded.
    push(
        undoText.isEmpty() ? QStringLiteral("Edit %1").arg(camera.Name) : undoText,
        [this, row, camera] { replaceAt(row, camera); }, [this, row, before] { replaceAt(row, before); });
    return true;
}

bool PlanDocument::InsertCameras(int at, const std::vector<PlanCamera>& cameras, const QString& undoText)
{
    // at == Count() appends.
    if (at < 0 || at > Count())
        return refuse(QStringLiteral("there is no row %1 to insert at").arg(at + 1));
    if (cameras.empty())
        return refuse(QStringLiteral("there are no cameras to insert"));
    // No more than a project file takes back.
    if (std::size_t(Count()) + cameras.size() > std::size_t(MaxProjectCameras))
        return refuse(QStringLiteral("a camera plan holds at most %1 cameras").arg(MaxProjectCameras));
    // Every camera is checked before anything is pushed, so a refused batch adds none of its
    // cameras. The error names the first camera that fails.
    for (const PlanCamera& camera : cameras) {
        if (const QString problem = CheckCamera(camera); !problem.isEmpty())
            return refuse(QStringLiteral("%1: %2").arg(camera.Name, problem));
    }
    // The inserted block covers rows at to last, which is what undo removes.
    const int last = at + int(cameras.size()) - 1;
    const QString text = !undoText.isEmpty() ? undoText :
        cameras.size() == 1                  ? QStringLiteral("Add %1").arg(cameras.front().Name) :
                                               QStringLiteral("Add %1 cameras").arg(cameras.size());
    push(
        text, [this, at, cameras] { insertAt(at, cameras); }, [this, at, last] { removeRange(at, last); });
    return true;
}

bool PlanDocument::AddCamera(int at)
{
    // A negative position means append.
    if (at < 0)
        at = Count();
    return InsertCameras(at, {NewCamera(NextCameraName())});
}

QString PlanDocument::NextCameraName() const
{
    const QString stem = m_newCameraName.trimmed().isEmpty() ? QStringLiteral("Camera") : m_newCameraName.trimmed();
    // Appending " 0" makes the base a numbered name, so the new camera gets a number of the
    // series, such as "Camera 3" after "Camera 2", and not the bare stem. A blank stem falls back
    // to "Camera".
    return NextName(stem + QStringLiteral(" 0"), Names());
}

bool PlanDocument::DuplicateCameras(QList<int> rows)
{
    if (!checkedRows(rows, Count()))
        return refuse(QStringLiteral("no camera to duplicate"));
    // The taken names grow with each copy. Two copies of "Gate" therefore become "Gate 2" and
    // "Gate 3" and never share a name.
    QStringList taken = Names();
    std::vector<PlanCamera> copies;
    for (const int row : rows) {
        PlanCamera copy = Camera(row);
        copy.Name = NextName(copy.Name, taken);
        taken.append(copy.Name);
        copies.push_back(std::move(copy));
    }
    // All copies go in as one block after the last selected row, kept in row order, and form a
    // single undo step.
    return InsertCameras(rows.back() + 1, copies,
                         copies.size() == 1 ? QStringLiteral("Duplicate %1").arg(Camera(rows.front()).Name) :
                                              QStringLiteral("Duplicate %1 cameras").arg(copies.size()));
}

bool PlanDocument::RemoveCameras(QList<int> rows)
{
    if (!checkedRows(rows, Count()))
        return refuse(QStringLiteral("no camera to remove"));
    // Each run is stored with its cameras, so undo can restore them all.
    const auto runs = runsOf(rows);
    // Each run with its cameras, to insert again in ascending order.
    std::vector<std::pair<int, std::vector<PlanCamera>>> removed;
    for (const auto& [first, last] : runs) {
        removed.emplace_back(
            first, std::vector<PlanCamera>(m_project.Cameras.begin() + first, m_project.Cameras.begin() + last + 1));
    }
    const QString text = rows.size() == 1 ? QStringLiteral("Remove %1").arg(Camera(rows.front()).Name) :
                                            QStringLiteral("Remove %1 cameras").arg(rows.size());
    push(
        text,
        [this, runs] {
            // Runs are removed from the last to the first, so each removal leaves the indexes of
            // the runs before it valid. With rows {1, 2, 5}, row 5 goes first, then rows 1 to 2.
            for (auto run = runs.rbegin(); run != runs.rend(); ++run)
                removeRange(run->first, run->second);
        },
        [this, removed] {
            // Runs are inserted again in ascending order: once the earlier runs are back, each
            // later run's first index is its old row again.
            for (const auto& [first, cameras] : removed)
                insertAt(first, cameras);
        });
    return true;
}

bool PlanDocument::MoveCameras(QList<int> rows, int step)
{
    if (step != -1 && step != 1)
        return refuse(QStringLiteral("cameras move one place up or down"));
    if (!checkedRows(rows, Count()))
        return refuse(QStringLiteral("no camera to move"));
    if ((step < 0 && rows.front() == 0) || (step > 0 && rows.back() == Count() - 1))
        return refuse(step < 0 ? QStringLiteral("the first camera cannot move up") :
                                 QStringLiteral("the last camera cannot move down"));
    // A run of rows moves as the neighbour beyond it moves to its other end:
    // as swaps of neighbours, each undone by itself in the reverse order.
    std::vector<int> swaps;
    // Moving up swaps each row with the one above it, top row first. For rows {2, 3} the swaps are
    // 1 and then 2: old row 1 ends at row 3, and the block sits at rows 1 to 2.
    if (step < 0) {
        for (const int row : rows)
            swaps.push_back(row - 1);
    } else {
        // Moving down uses the rows in descending order, so each swap moves a row the next rows
        // have not yet passed.
        for (auto row = rows.rbegin(); row != rows.rend(); ++row)
            swaps.push_back(*row);
    }
    const QString text = rows.size() == 1 ? QStringLiteral("Move %1").arg(Camera(rows.front()).Name) :
                                            QStringLiteral("Move %1 cameras").arg(rows.size());
    push(
        text,
        [this, swaps] {
            for (const int row : swaps)
                swapWithNext(row);
        },
        [this, swaps] {
            for (auto row = swaps.rbegin(); row != swaps.rend(); ++row)
                swapWithNext(*row);
        });
    return true;
}

bool PlanDocument::SetInfo(InfoField field, const QString& text)
{
    const QString before = m_project.Info[field];
    if (before == text) {
        m_lastError.clear();
        return true;
    }
    // The names are indexed by InfoField, so their order must follow the enum; the undo text
    // reads, for example, "Edit the title".
    static const char* const names[InfoFieldCount] = {"title", "client", "site", "author"};
    push(
        QStringLiteral("Edit the %1").arg(QLatin1String(names[int(field)])),
        [this, field, text] { setInfoField(field, text); }, [this, field, before] { setInfoField(field, before); });
    return true;
}

bool PlanDocument::SetSitePlan(const SitePlan& site, const QString& undoText)
{
    if (site.Walls.size() > std::size_t(MaxSiteWalls))
        return refuse(QStringLiteral("a site plan holds at most %1 walls").arg(MaxSiteWalls));
    if (site.Zones.size() > std::size_t(MaxSiteZones))
        return refuse(QStringLiteral("a site plan holds at most %1 zones").arg(MaxSiteZones));
    for (const SiteZone& zone : site.Zones) {
        // Every zone is checked before anything is pushed; a single bad zone refuses the whole
        // plan.
        if (zone.Polygon.size() < 3 || zone.Polygon.size() > std::size_t(MaxZonePoints))
            return refuse(QStringLiteral("a zone has 3 to %1 corners").arg(MaxZonePoints));
    }
    const SitePlan before = m_project.Site;
    if (before == site) {
        m_lastError.clear();
        return true;
    }
    // The path of the time of recording goes with both the redo and the undo lambdas. After a
    // later save into another folder, setSiteValue can then move the drawing's path along with the
    // plan.
    const QString recordedAt = m_filePath;
    push(
        undoText, [this, site, recordedAt] { setSiteValue(site, recordedAt); },
        [this, before, recordedAt] { setSiteValue(before, recordedAt); });
    return true;
}

// A step recorded before the plan was saved into another folder holds the
// drawing's path from the folder it was in then: the drawing is taken along
// as the save took the plan's own, found from the new folder or kept inside.
void PlanDocument::setSiteValue(SitePlan site, const QString& recordedAt)
{
    // The site is taken by value, so the move changes only this copy of the background. The step
    // keeps its own recorded site, and each undo or redo after another save fits it again.
    if (site.Background && recordedAt != m_filePath)
        MoveBackgroundWithProject(recordedAt, m_filePath, *site.Background);
    m_project.Site = std::move(site);
    emit siteChanged();
}

bool PlanDocument::SetUnit(LengthUnit unit)
{
    const LengthUnit before = m_project.Unit;
    if (before == unit) {
        m_lastError.clear();
        return true;
    }
    push(
        unit == LengthUnit::Foot ? QStringLiteral("Show feet") : QStringLiteral("Show metres"),
        [this, unit] { setUnitValue(unit); }, [this, before] { setUnitValue(before); });
    return true;
}

void PlanDocument::Reset(PlanProject project, const QString& filePath)
{
    // Listeners are told before the cameras change and again after the new views exist. The undo
    // stack is cleared first, so no step refers to the old project.
    emit aboutToReset();
    m_undo.clear();
    m_project = std::move(project);
    // Every camera is evaluated again for the new project.
    m_views.assign(m_project.Cameras.size(), {});
    for (int row = 0; row < Count(); ++row)
        evaluate(row);
    // A plan that has just been loaded counts as unmodified.
    m_undo.setClean();
    m_lastError.clear();
    emit wasReset();
    // filePathChanged is emitted only when the path really changes.
    if (m_filePath != filePath) {
        m_filePath = filePath;
        emit filePathChanged(m_filePath);
    }
}

bool PlanDocument::Open(const QString& path, QString* error)
{
    PlanProject project;
    QString why;
    // On failure the document stays as it was; only the last error is set.
    if (!ReadProjectFile(path, project, &why)) {
        m_lastError = why;
        if (error)
            *error = why;
        return false;
    }
    Reset(std::move(project), path);
    return true;
}

bool PlanDocument::Save(const QString& path, QString* error)
{
    QString why;
    const auto failed = [&] {
        m_lastError = why;
        if (error)
            *error = why;
        return false;
    };
    // Saved into another folder, the drawing under the site plan goes
    // with it: found from there by its path, or kept inside the plan.
    std::optional<SiteBackground> moved = m_project.Site.Background;
    // A plan that was never saved has no folder to move the drawing from, so the background is
    // written as it is.
    if (moved && !m_filePath.isEmpty() && !MoveBackgroundWithProject(m_filePath, path, *moved, &why))
        return failed();
    // Moving changes the path, or empties it when the drawing goes inside.
    const bool changed = moved && moved->File != m_project.Site.Background->File;
    bool written = false;
    // Without a change the project is written as it stands. Otherwise a copy with the moved
    // background is written, so a failed write leaves m_project untouched.
    if (!changed) {
        written = WriteProjectFile(path, m_project, &why);
    } else {
        PlanProject project = m_project;
        project.Site.Background = moved;
        written = WriteProjectFile(path, project, &why);
    }
    if (!written)
        return failed();
    m_lastError.clear();
    // The saved state becomes the clean point, so modifiedChanged(false) follows when the plan was
    // modified.
    m_undo.setClean();
    if (m_filePath != path) {
        m_filePath = path;
        emit filePathChanged(m_filePath);
    }
    // The moved background is adopted only after the write succeeded, and listeners are told of
    // the new site.
    if (changed) {
        m_project.Site.Background = moved;
        emit siteChanged();
    }
    return true;
}

void PlanDocument::RecomputeAll()
{
    // Every view is computed again, but no signal is emitted, so callers must update whatever
    // shows the views themselves.
    for (int row = 0; row < Count(); ++row)
        evaluate(row);
}

void PlanDocument::evaluate(int row)
{
    // m_views is indexed like the cameras; m_evaluations counts every computation.
    m_views[std::size_t(row)] = lens::Evaluate(Camera(row).Spec);
    ++m_evaluations;
}

void PlanDocument::replaceAt(int row, const PlanCamera& camera)
{
    m_project.Cameras[std::size_t(row)] = camera;
    // The view is computed before cameraChanged, so listeners read the new result.
    evaluate(row);
    emit cameraChanged(row);
}

void PlanDocument::insertAt(int at, const std::vector<PlanCamera>& cameras)
{
    const int last = at + int(cameras.size()) - 1;
    // The about-to signal comes before any change and camerasInserted after the views exist; the
    // views start empty and are then evaluated.
    emit camerasAboutToBeInserted(at, last);
    m_project.Cameras.insert(m_project.Cameras.begin() + at, cameras.begin(), cameras.end());
    m_views.insert(m_views.begin() + at, cameras.size(), {});
    for (int row = at; row <= last; ++row)
        evaluate(row);
    emit camerasInserted(at, last);
}

void PlanDocument::removeRange(int first, int last)
{
    emit camerasAboutToBeRemoved(first, last);
    // The cameras and their views are erased together, so the two stay parallel; nothing needs
    // computing again.
    m_project.Cameras.erase(m_project.Cameras.begin() + first, m_project.Cameras.begin() + last + 1);
    m_views.erase(m_views.begin() + first, m_views.begin() + last + 1);
    emit camerasRemoved(first, last);
}

void PlanDocument::swapWithNext(int row)
{
    // The row after moves up: nothing is computed again.
    emit cameraAboutToBeMoved(row + 1, row);
    // Each camera keeps its view, so both are swapped together.
    std::swap(m_project.Cameras[std::size_t(row)], m_project.Cameras[std::size_t(row) + 1]);
    std::swap(m_views[std::size_t(row)], m_views[std::size_t(row) + 1]);
    emit cameraMoved(row + 1, row);
}

void PlanDocument::setInfoField(InfoField field, const QString& text)
{
    m_project.Info[field] = text;
    emit infoChanged(field);
}

void PlanDocument::setUnitValue(LengthUnit unit)
{
    m_project.Unit = unit;
    emit unitChanged(unit);
}

} // namespace planner
