/*
 * Presents the document's cameras as an editable Qt table. The constructor turns each document
 * signal into the matching begin/end pair or change signal, so attached views stay in step with
 * edits, undo and resets. data() reads input cells from the camera and result cells from the view
 * the document already computed, so drawing never asks the geometry. setData() parses typed text
 * into a copy of the camera, checks it against the lens limits and hands it to
 * PlanDocument::SetCamera, which makes it one undo step; a refusal leaves its reason in
 * m_lastError.
 */
#include "planner/model/PlanTableModel.h"

#include "lens/LensText.h"

#include <QBrush>
#include <QLinearGradient>

namespace planner {

namespace {

// Lengths of results with one decimal, as the calculator shows its
// results; inputs as typed, to two decimals (three for a sensor in mm).
constexpr int ResultDecimals = 1;
// Besides the digit count, this value chooses the formatter in lengthText: two decimals means
// FormatShort (an input), anything else FormatNumber (a result), so it must stay different from
// ResultDecimals.
constexpr int InputDecimals = 2;

// srRed, and any value outside the three named ones, ends at the final return and draws red.
QColor ratingColor(TScenarioRating rating)
{
    switch (rating) {
    case srGreen:
        return QColor(RatingGreen);
    case srYellow:
        return QColor(RatingYellow);
    case srRed:
        break;
    }
    return QColor(RatingRed);
}

// Inputs are ColName through ColTilt; a negative column counts as neither input nor result.
bool isInput(int column)
{
    return column >= 0 && column < FirstResultColumn;
}

bool isRating(int column)
{
    // Rating columns start at ColGroup and run ScenarioCount columns; their offset from
    // FirstRatingColumn indexes a LensEnd's Ratings.
    return column >= FirstRatingColumn && column < FirstRatingColumn + ScenarioCount;
}

// One text for a fixed lens; "wide / tele" for a zoom, once when alike.
template<typename F>
QString perEnd(const lens::CameraView& view, F text)
{
    // Ends[0] is the wide end; an EndCount below 2 means a fixed lens with one text, so a zoom
    // gives "2.8 / 12.0" while equal ends give "86" once.
    const QString wide = text(view.Ends[0]);
    if (view.EndCount < 2)
        return wide;
    const QString tele = text(view.Ends[1]);
    return wide == tele ? wide : wide + QStringLiteral(" / ") + tele;
}

} // namespace

PlanTableModel::PlanTableModel(PlanDocument* document, QObject* parent)
    : QAbstractTableModel(parent)
    , m_document(document)
{
    PlanDocument* d = m_document;
    connect(d, &PlanDocument::camerasAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows({}, first, last); });
    connect(d, &PlanDocument::camerasInserted, this, [this] { endInsertRows(); });
    connect(d, &PlanDocument::camerasAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows({}, first, last); });
    connect(d, &PlanDocument::camerasRemoved, this, [this] { endRemoveRows(); });
    connect(d, &PlanDocument::cameraAboutToBeMoved, this,
            [this](int from, int to) { beginMoveRows({}, from, from, {}, to > from ? to + 1 : to); });
    connect(d, &PlanDocument::cameraMoved, this, [this] { endMoveRows(); });
    connect(d, &PlanDocument::cameraChanged, this,
            [this](int row) { emit dataChanged(index(row, 0), index(row, ColumnCount - 1)); });
    connect(d, &PlanDocument::aboutToReset, this, [this] { beginResetModel(); });
    connect(d, &PlanDocument::wasReset, this, [this] { endResetModel(); });
    // Another unit changes texts, not results: nothing is computed again.
    connect(d, &PlanDocument::unitChanged, this, [this] {
        emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
        // With no rows, index(-1, ...) would be invalid, so no dataChanged is sent.
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), {Qt::DisplayRole, Qt::EditRole});
    });
}

bool PlanTableModel::SetHeaderTexts(const QStringList& texts)
{
    // Exactly one header per column, so headerData and the tooltips can index Headers by column
    // without a range check.
    if (texts.size() != ColumnCount)
        return false;
    m_texts.Headers = texts;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    return true;
}

bool PlanTableModel::SetTexts(const PlanTableTexts& texts)
{
    // Unlike SetHeaderTexts, every cell is refreshed too, because the rating words, verdicts,
    // NotReached, Horizon and ChooseSensor all appear in cells.
    if (texts.Headers.size() != ColumnCount)
        return false;
    m_texts = texts;
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
    return true;
}

int PlanTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no item has children.
    return parent.isValid() ? 0 : m_document->Count();
}

int PlanTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PlanTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= ColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    // The metre density header holds no %1, so feet need a whole other text rather than a
    // different unit symbol.
    if (section == ColDensity && m_document->Unit() == LengthUnit::Foot)
        return m_texts.DensityFeetHeader;
    // The copy is needed because replace changes the string in place; "Distance (%1)" becomes
    // "Distance (ft)" in feet.
    QString text = m_texts.Headers[section];
    return text.replace(QStringLiteral("%1"), UnitSymbol(m_document->Unit()));
}

Qt::ItemFlags PlanTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Only inputs are editable; results come from the geometry.
    if (isInput(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

QString PlanTableModel::lengthText(double metres, int decimals) const
{
    // Lengths are kept in metres and converted only for display, so switching units never changes
    // stored values.
    const double value = ToUnit(metres, m_document->Unit());
    return decimals == InputDecimals ? FormatShort(value, decimals) : FormatNumber(value, decimals);
}

QString PlanTableModel::inputText(int row, int column) const
{
    const PlanCamera& camera = m_document->Camera(row);
    const lens::CameraSpec& spec = camera.Spec;
    // Without a mounting, the mounting height, object height and tilt cells all stay empty.
    const lens::MountingSpec* m = spec.Mounting ? &*spec.Mounting : nullptr;
    switch (column) {
    case ColName:
        return camera.Name;
    case ColPurpose:
        return camera.Purpose;
    case ColSensor:
        return SensorText(spec.Sensor);
    case ColResolution:
        return QString::fromStdString(lens::ResolutionText(spec.Pixels));
    case ColLens:
        return spec.Lens ? LensText(*spec.Lens) : QString();
    case ColSceneWidth:
        return spec.SceneWidthM ? lengthText(*spec.SceneWidthM, InputDecimals) : QString();
    case ColDistance:
        return spec.DistanceM ? lengthText(*spec.DistanceM, InputDecimals) : QString();
    case ColMountingHeight:
        return m ? lengthText(m->HeightM, InputDecimals) : QString();
    case ColObjectHeight:
        return m ? lengthText(m->ObjectHeightM, InputDecimals) : QString();
    case ColTilt:
        // An empty tilt means either no mounting or a camera aimed at the object (TiltDeg unset).
        return m && m->TiltDeg ? FormatShort(*m->TiltDeg, InputDecimals) : QString();
    default:
        return {};
    }
}

QString PlanTableModel::resultText(int row, int column) const
{
    const lens::CameraView& view = m_document->View(row);
    // A camera the geometry cannot compute shows blank results; its problem is reported through
    // the tooltip and ProblemRole.
    if (!view.Ok())
        return {};
    const auto length = [this](double metres) { return lengthText(metres, ResultDecimals); };
    const auto orWord = [&](const std::optional<double>& metres, const QString& word) {
        return metres ? length(*metres) : word;
    };
    using End = lens::LensEnd;
    switch (column) {
    case ColFocal:
        return perEnd(view, [](const End& e) { return FormatNumber(e.FocalMm, 1); });
    case ColHorizontalAngle:
        return perEnd(view, [](const End& e) { return FormatNumber(e.HorizontalAngleDeg, 1); });
    case ColVerticalAngle:
        return perEnd(view, [](const End& e) { return FormatNumber(e.VerticalAngleDeg, 1); });
    case ColScene:
        return perEnd(view, [&](const End& e) {
            return length(e.SceneWidthM) + QStringLiteral(" \u00D7 ") + length(e.SceneHeightM);
        });
    case ColDensity:
        return perEnd(view, [this](const End& e) { return FormatDensity(e.PixelPerMeter, m_document->Unit(), false); });
    case ColDetect:
    case ColObserve:
    case ColRecognise:
    case ColIdentify:
        return perEnd(view,
                      [&](const End& e) { return orWord(e.Dori[column - ColDetect].DistanceM, m_texts.NotReached); });
    case ColBlind:
        // An unmounted camera has no Ground and leaves the cell empty; a blind or far distance
        // that is missing reads as Horizon.
        return perEnd(view,
                      [&](const End& e) { return e.Ground ? orWord(e.Ground->BlindM, m_texts.Horizon) : QString(); });
    case ColFar:
        return perEnd(view,
                      [&](const End& e) { return e.Ground ? orWord(e.Ground->FarM, m_texts.Horizon) : QString(); });
    case ColSlant:
        return perEnd(view, [&](const End& e) { return e.Ground ? length(e.SlantM) : QString(); });
    case ColCameraTilt:
        return perEnd(view, [](const End& e) { return e.Ground ? FormatNumber(e.Ground->TiltDeg, 1) : QString(); });
    default:
        if (isRating(column)) {
            // The rating value itself indexes m_texts.Ratings, which is ordered red, yellow, green
            // like TScenarioRating.
            return perEnd(view, [&](const End& e) { return m_texts.Ratings[e.Ratings[column - FirstRatingColumn]]; });
        }
        return {};
    }
}

QVariant PlanTableModel::data(const QModelIndex& index, int role) const
{
    // Camera() and View() index without checks, so a row at or past Count is refused here.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount)
        return {};
    const int row = index.row();
    const int column = index.column();
    const lens::CameraView& view = m_document->View(row);
    // Clamping to EndCount - 1 makes end 1 of a fixed lens read Ends[0], so both halves get the
    // same colour; callers check view.Ok() first.
    const auto ratingOf = [&](int end) {
        return view.Ends[std::size_t(std::min(end, view.EndCount - 1))].Ratings[column - FirstRatingColumn];
    };
    switch (role) {
    case Qt::DisplayRole:
        // The display shows ChooseSensor, but EditRole still returns the real sensor text, so an
        // editor starts from what is actually stored.
        if (column == ColSensor && !HasSensor(m_document->Camera(row).Spec.Sensor))
            return m_texts.ChooseSensor;
        if (isInput(column))
            return inputText(row, column);
        // Rating cells show no text: the background draws the bar, and the words are in
        // RatingTextRole and the tooltip.
        return isRating(column) ? QString() : resultText(row, column);
    case Qt::EditRole:
        return isInput(column) ? QVariant(inputText(row, column)) : QVariant();
    case Qt::ToolTipRole:
        if (isInput(column))
            return {};
        if (!view.Ok())
            return QString::fromStdString(std::string(lens::ProblemText(view.Problem)));
        if (isRating(column))
            return m_texts.Headers[column] + QStringLiteral(": ") + resultText(row, column);
        return {};
    case Qt::TextAlignmentRole:
        if (column == ColName || column == ColPurpose || column == ColSensor || column == ColResolution)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
        if (!isRating(column) || !view.Ok())
            return {};
        const QColor wide = ratingColor(ratingOf(0));
        const QColor tele = ratingColor(ratingOf(1));
        if (wide == tele)
            return QBrush(wide);
        // ObjectBoundingMode makes 0 to 1 span the cell's width; the stops at 0.5 and 0.5 + 1e-9
        // give a sharp edge between the halves instead of a blend.
        QLinearGradient halves(0, 0, 1, 0);
        halves.setCoordinateMode(QGradient::ObjectBoundingMode);
        halves.setColorAt(0, wide);
        halves.setColorAt(0.5, wide);
        halves.setColorAt(0.5 + 1e-9, tele);
        halves.setColorAt(1, tele);
        return QBrush(halves);
    }
    case RatingColorRole:
    case RatingTeleColorRole:
        if (!isRating(column) || !view.Ok())
            return {};
        return ratingColor(ratingOf(role == RatingColorRole ? 0 : 1));
    case RatingTextRole:
        return isRating(column) ? QVariant(resultText(row, column)) : QVariant();
    case Qt::AccessibleTextRole:
        // A bar says its task and verdict ("Recognize a face: too little"),
        // not its colour; other cells say their text.
        if (!isRating(column))
            return {};
        if (!view.Ok())
            return m_texts.Headers[column] + QStringLiteral(": ")
                + QString::fromStdString(std::string(lens::ProblemText(view.Problem)));
        return m_texts.Headers[column] + QStringLiteral(": ") + perEnd(view, [&](const lens::LensEnd& e) {
                   return m_texts.Verdicts[e.Ratings[column - FirstRatingColumn]];
               });
    case ProblemRole:
        // Every cell, inputs included, carries the row's problem text here.
        return QString::fromStdString(std::string(lens::ProblemText(view.Problem)));
    default:
        return {};
    }
}

// Returns false so that callers can write "return refuse(...)".
bool PlanTableModel::refuse(const QString& why)
{
    m_lastError = why;
    return false;
}

bool PlanTableModel::outOfRange(const QString& what, lens::Limits limits)
{
    // The limits are metres; a planner working in feet reads them in feet.
    const LengthUnit unit = m_document->Unit();
    // For example, a minimum of 0.5 m is shown as 1.64 ft when the document uses feet.
    return refuse(m_editTexts.OutOfRange.arg(what, FormatShort(ToUnit(limits.Minimum, unit), 2),
                                             FormatShort(ToUnit(limits.Maximum, unit), 2), UnitSymbol(unit)));
}

bool PlanTableModel::readLength(const QString& text, lens::Limits limits, const QString& what, double& metres)
{
    // An empty or blank text gets its own message before any parsing.
    if (text.trimmed().isEmpty())
        return refuse(m_editTexts.NoNumber.arg(what));
    QString why;
    // The text is read in the document's unit, and the result is then compared with limits and
    // stored as metres.
    const auto value = ParseLength(text, m_document->Unit(), &why);
    if (!value)
        return refuse(m_editTexts.NotANumber.arg(what, text.trimmed().left(40)));
    if (!limits.Contains(*value))
        return outOfRange(what, limits);
    metres = *value;
    return true;
}

bool PlanTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !isInput(index.column()) || index.row() >= rowCount())
        return refuse(m_editTexts.NotEditable);
    const int row = index.row();
    const int column = index.column();
    const QString text = value.toString();
    // The text shown, typed again, changes nothing: a length shown rounded
    // keeps its digits.
    if (text.trimmed() == inputText(row, column).trimmed()) {
        m_lastError.clear();
        return true;
    }
    // The edit works on a copy, so nothing in the document changes until SetCamera accepts the
    // whole camera.
    PlanCamera camera = m_document->Camera(row);
    lens::CameraSpec& spec = camera.Spec;
    const QString typed = text.trimmed();
    const QString shown = typed.left(40);
    QString why;
    switch (column) {
    case ColName:
        camera.Name = typed;
        break;
    case ColPurpose:
        camera.Purpose = typed;
        break;
    case ColSensor: {
        if (typed.isEmpty())
            return refuse(m_editTexts.NeedsSensor);
        const auto sensor = ParseSensor(typed, &why);
        if (!sensor)
            return refuse(m_editTexts.NoSensor.arg(shown));
        spec.Sensor = *sensor;
        break;
    }
    case ColResolution: {
        if (typed.isEmpty())
            return refuse(m_editTexts.NeedsResolution);
        std::string reason;
        const auto pixels = lens::ParseResolution(typed.toStdString(), reason);
        if (!pixels)
            return refuse(m_editTexts.NoResolution.arg(shown));
        spec.Pixels = *pixels;
        break;
    }
    case ColLens: {
        // A lens typed where the scene width was given takes its place.
        if (typed.isEmpty())
            return refuse(m_editTexts.TypeSceneWidth);
        const auto lens = ParseLens(typed, &why);
        // Writing "!(... > 0)" also refuses NaN; a reversed range such as "12-2.8" is stored as
        // 2.8 to 12 on the next line.
        if (!lens || !(std::min(lens->MinMm, lens->MaxMm) > 0))
            return refuse(m_editTexts.NoLens.arg(shown));
        spec.Lens = lens::LensSpec{std::min(lens->MinMm, lens->MaxMm), std::max(lens->MinMm, lens->MaxMm)};
        // Lens and scene width exclude each other, and emptying either is refused, so a camera
        // always keeps one of the two.
        spec.SceneWidthM.reset();
        break;
    }
    case ColSceneWidth: {
        if (typed.isEmpty())
            return refuse(m_editTexts.TypeLens);
        double metres = 0;
        if (!readLength(typed, lens::SceneWidthLimits, m_editTexts.SceneWidth, metres))
            return false;
        spec.SceneWidthM = metres;
        spec.Lens.reset();
        break;
    }
    case ColDistance: {
        // A mounted camera may look at an object right below it.
        double metres = 0;
        // Blank text is not allowed here: readLength refuses it with NoNumber.
        if (!readLength(typed, lens::DistanceLimitsFor(spec.Mounting.has_value()), m_editTexts.Distance, metres))
            return false;
        spec.DistanceM = metres;
        break;
    }
    case ColMountingHeight: {
        if (typed.isEmpty()) {
            // Without a mounting the object cannot lie right below.
            if (spec.DistanceM && !lens::DistanceLimits.Contains(*spec.DistanceM))
                return outOfRange(m_editTexts.Distance, lens::DistanceLimits);
            // Dropping the mounting also drops its object height and tilt.
            spec.Mounting.reset();
            break;
        }
        double metres = 0;
        if (!readLength(typed, lens::HeightLimits, m_editTexts.MountingHeight, metres))
            return false;
        if (!spec.Mounting)
            spec.Mounting.emplace();
        spec.Mounting->HeightM = metres;
        break;
    }
    case ColObjectHeight: {
        if (!spec.Mounting)
            return refuse(m_editTexts.ObjectNeedsMounting);
        // An emptied object height falls back to DefaultObjectHeightM instead of being refused.
        double metres = lens::DefaultObjectHeightM;
        if (!typed.isEmpty() && !readLength(typed, lens::HeightLimits, m_editTexts.ObjectHeight, metres))
            return false;
        spec.Mounting->ObjectHeightM = metres;
        break;
    }
    case ColTilt: {
        if (!spec.Mounting)
            return refuse(m_editTexts.TiltNeedsMounting);
        if (typed.isEmpty()) {
            spec.Mounting->TiltDeg.reset();
            break;
        }
        // Tilt is in degrees in every length unit, so its limits are shown without unit
        // conversion.
        const auto degrees = ParseNumber(typed, &why);
        if (!degrees)
            return refuse(m_editTexts.NotANumber.arg(m_editTexts.Tilt, shown));
        if (!lens::TiltLimits.Contains(*degrees)) {
            return refuse(m_editTexts.OutOfRange.arg(m_editTexts.Tilt, FormatShort(lens::TiltLimits.Minimum, 2),
                                                     FormatShort(lens::TiltLimits.Maximum, 2), m_editTexts.Degrees));
        }
        spec.Mounting->TiltDeg = *degrees;
        break;
    }
    default:
        return refuse(m_editTexts.NotEditable);
    }
    // The document can still refuse the camera as a whole; its reason is passed on. On success,
    // the document's cameraChanged refreshes the row.
    if (!m_document->SetCamera(row, camera))
        return refuse(m_document->LastError());
    m_lastError.clear();
    return true;
}

} // namespace planner
