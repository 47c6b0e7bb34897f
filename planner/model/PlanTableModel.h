#pragma once

// The plan's cameras as a table: a row per camera, the inputs first
// (editable: typed text is read as a planner writes it, and an edit is an
// undo step of the document), then the results (read only). Lengths are in
// the document's unit; numbers carry the locale's decimal mark.
//
// A zoom lens has results at both ends: each result cell holds the wide
// end, " / ", the tele end ("2.8 / 12.0", "86 / 370"), once when both are
// the same (the tilt of an aimed camera). A rating cell is the bar of the
// calculator window: its background the bar's colour, for a zoom the wide
// end's colour on the left half and the tele end's on the right.
//
// A row the geometry cannot compute shows no numbers; its result cells
// tell the problem in their tooltip (and every cell in ProblemRole).

#include "planner/model/PlanDocument.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <array>

namespace planner {

enum PlanColumn : int {
    // Inputs
    ColName,
    ColPurpose,
    ColSensor, // a chip size ("1/2.7\"") or a datasheet's sensor ("5.6x3.1 mm")
    ColResolution, // "1920x1080"
    ColLens, // mm: "4" or "2.8-12"; empty when the scene width is given
    ColSceneWidth, // empty when the lens is given
    ColDistance,
    ColMountingHeight, // empty: not mounted (no slant, tilt, ground)
    ColObjectHeight,
    ColTilt, // degrees below the horizontal; empty: aimed at the object
    // Results
    ColFocal, // mm
    ColHorizontalAngle,
    ColVerticalAngle,
    ColScene, // width x height at the object
    ColDensity, // pix/m
    ColGroup, // the five ratings of the calculator window
    ColPerson,
    ColFace,
    ColDetails,
    ColPlate,
    ColDetect, // how far each DORI level reaches, horizontally; "—" never
    ColObserve,
    ColRecognise,
    ColIdentify,
    ColBlind, // where the blind zone under the camera ends
    ColFar, // where the picture's upper edge meets the ground; "horizon"
    ColSlant, // the slant distance from the camera to the object
    ColCameraTilt, // the tilt used, given or aimed
    ColumnCount
};
inline constexpr int FirstResultColumn = ColFocal;
inline constexpr int FirstRatingColumn = ColGroup;

inline constexpr QRgb RatingGreen = qRgb(0, 221, 0);
inline constexpr QRgb RatingYellow = qRgb(255, 255, 0);
inline constexpr QRgb RatingRed = qRgb(255, 0, 0);

// The texts a translation replaces. A "%1" in a header stands for the
// length unit's symbol ("m", "ft").
struct PlanTableTexts {
    QStringList Headers = {QStringLiteral("Name"),
                           QStringLiteral("Purpose"),
                           QStringLiteral("Sensor"),
                           QStringLiteral("Resolution"),
                           QStringLiteral("Lens (mm)"),
                           QStringLiteral("Scene width (%1)"),
                           QStringLiteral("Distance (%1)"),
                           QStringLiteral("Mounting height (%1)"),
                           QStringLiteral("Object height (%1)"),
                           QStringLiteral("Tilt (\u00B0)"),
                           QStringLiteral("Focal length (mm)"),
                           QStringLiteral("Horizontal angle (\u00B0)"),
                           QStringLiteral("Vertical angle (\u00B0)"),
                           QStringLiteral("Scene (%1)"),
                           QStringLiteral("Density (pix/m)"),
                           QStringLiteral("Group of people"),
                           QStringLiteral("Detect single person"),
                           QStringLiteral("Recognize a face"),
                           QStringLiteral("High details"),
                           QStringLiteral("Read a licence plate"),
                           QStringLiteral("Detect (%1)"),
                           QStringLiteral("Observe (%1)"),
                           QStringLiteral("Recognise (%1)"),
                           QStringLiteral("Identify (%1)"),
                           QStringLiteral("Blind zone (%1)"),
                           QStringLiteral("Far edge (%1)"),
                           QStringLiteral("Slant distance (%1)"),
                           QStringLiteral("Camera tilt (\u00B0)")};
    // By TScenarioRating: red, yellow, green.
    std::array<QString, 3> Ratings = {QStringLiteral("red"), QStringLiteral("yellow"), QStringLiteral("green")};
    QString Horizon = QStringLiteral("horizon");
    QString NotReached = QStringLiteral("\u2014");
    // The density column's header when lengths are in feet.
    QString DensityFeetHeader = QStringLiteral("Density (px/ft)");
    // A rating bar's verdict in words, for a screen reader, by
    // TScenarioRating: red, yellow, green.
    std::array<QString, 3> Verdicts = {QStringLiteral("too little"), QStringLiteral("just enough"),
                                       QStringLiteral("good")};
    // The sensor cell of a camera whose sensor is still to be chosen.
    QString ChooseSensor = QStringLiteral("choose a sensor");
};

// Why a typed text is refused, in the words a translation gives: %1 and
// the like are filled in as each text says.
struct PlanEditTexts {
    QString NotEditable = QStringLiteral("this cell cannot be edited");
    QString NoNumber = QStringLiteral("%1: no number given"); // what
    QString NotANumber = QStringLiteral("%1: \"%2\" is not a number: write it with one decimal mark and no thousands "
                                        "separators"); // what, typed
    QString OutOfRange = QStringLiteral("%1 must be from %2 to %3 %4"); // what, least, most, unit
    QString Distance = QStringLiteral("the distance");
    QString SceneWidth = QStringLiteral("the scene width");
    QString MountingHeight = QStringLiteral("the mounting height");
    QString ObjectHeight = QStringLiteral("the object height");
    QString Tilt = QStringLiteral("the tilt");
    QString Degrees = QStringLiteral("degrees");
    QString NoSensor = QStringLiteral("\"%1\" is no sensor: write a chip size such as 1/2.7\" or a sensor in mm "
                                      "such as 5.6x3.1, each side from 0.1 to 100 mm");
    QString NoResolution = QStringLiteral("\"%1\" is no resolution: write pixels across x down, such as 1920x1080, "
                                          "each from 16 to 20000");
    QString NoLens = QStringLiteral("\"%1\" is no lens: write a focal length greater than 0, such as 4, or a zoom "
                                    "range, such as 2.8-12");
    QString TypeSceneWidth = QStringLiteral("a camera needs its lens or a scene width: type the scene width instead");
    QString TypeLens = QStringLiteral("a camera needs its lens or a scene width: type the lens instead");
    QString TiltNeedsMounting = QStringLiteral("a tilt needs a mounting height: type that first");
    QString ObjectNeedsMounting = QStringLiteral("an object height needs a mounting height: type that first");
    QString NeedsSensor = QStringLiteral("a camera needs its sensor: write a chip size such as 1/2.7\" or a sensor in "
                                         "mm such as 5.6x3.1");
    QString NeedsResolution = QStringLiteral("a camera needs its resolution: write pixels across x down, such as "
                                             "1920x1080");
};

class PlanTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        RatingColorRole = Qt::UserRole + 1, // QColor of a rating cell (the wide end of a zoom)
        RatingTeleColorRole, // QColor of the tele end (the same for a fixed lens)
        RatingTextRole, // "green", for a zoom "red / green"
        ProblemRole, // what keeps the row from being computed; empty when nothing does
    };

    // The document outlives the model.
    explicit PlanTableModel(PlanDocument* document, QObject* parent = nullptr);

    PlanDocument* Document() const { return m_document; }

    // False when the list does not have a text for every column.
    bool SetHeaderTexts(const QStringList& texts);
    bool SetTexts(const PlanTableTexts& texts);
    const PlanTableTexts& Texts() const { return m_texts; }
    void SetEditTexts(const PlanEditTexts& texts) { m_editTexts = texts; }
    const PlanEditTexts& EditTexts() const { return m_editTexts; }

    // Why the last setData was refused (empty after one that was taken), in
    // the words of EditTexts.
    QString LastError() const { return m_lastError; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString inputText(int row, int column) const;
    QString resultText(int row, int column) const;
    QString lengthText(double metres, int decimals) const;
    bool refuse(const QString& why);
    bool readLength(const QString& text, lens::Limits limits, const QString& what, double& metres);
    bool outOfRange(const QString& what, lens::Limits limits);

    PlanDocument* m_document;
    PlanTableTexts m_texts;
    PlanEditTexts m_editTexts;
    QString m_lastError;
};

} // namespace planner
