#pragma once

#include "platform/vcl/Panel.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <array>

class QPaintDevice;
class TImage;
class TLumCustom;

// The suite's title panel: a colour gradient with a big caption, optionally
// rounded corners. While Selected it shows the selection colours.
class TgradientPanel : public TPanel {
    Q_OBJECT
public:
    explicit TgradientPanel(QWidget* parent = nullptr);

    bool IsEnabled() const { return fEnabled; }
    void SetIsEnabled(bool value);
    int Rounded() const { return fRounded; }
    // Takes effect when the shape is made again (see SetIsEnabled and the
    // selection setters); resizing alone does not re-shape the panel.
    void SetRounded(int value) { fRounded = value; }
    QColor SelBeginColor() const { return fSelBeginColor; }
    void SetSelBeginColor(const QColor& value);
    QColor SelEndColor() const { return fSelEndColor; }
    void SetSelEndColor(const QColor& value);
    int TagX() const { return fTagX; }
    void SetTagX(int value) { fTagX = value; }
    int TagY() const { return fTagY; }
    void SetTagY(int value) { fTagY = value; }
    // The panel's own hint, apart from the common hint of components.
    QString PanelHint() const { return fHint; }
    void SetPanelHint(const QString& hint) { fHint = hint; }
    bool Selected() const { return fSelected; }
    void SetSelected(bool value);
    bool FillGradient() const { return FFillGradient; }
    void SetFillGradient(bool value);
    int BigLabelLeft() const { return FBigLabelLeft; }
    void SetBigLabelLeft(int value);
    int BigLabelTop() const { return FBigLabeltop; }
    void SetBigLabelTop(int value);
    bool Vertical() const { return FVertical; }
    void SetVertical(bool value);
    QColor BeginColor() const { return FBeginColor; }
    void SetBeginColor(const QColor& value);
    QColor EndColor() const { return FEndColor; }
    void SetEndColor(const QColor& value);
    QDateTime Painted() const { return fPainted; }
    // True once the corner shape has been applied.
    bool ShapeDone() const { return pDone; }

    // Computes the gradient's colours from the current begin and end colour.
    void calcolor();
    // Colour n of the last computed gradient.
    QColor GradientColor(int n) const { return Colors.at(std::size_t(n)); }
    // Paints the gradient over width x height of the device; nothing when
    // neither FillGradient nor Selected is set.
    void GradientFill(QPaintDevice* canvas, int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void shapeChanged();

    QDateTime fPainted;
    bool fEnabled = true;
    int fRounded = 0;
    QColor fSelBeginColor;
    QColor fSelEndColor;
    int fTagX = 0;
    int fTagY = 0;
    QString fHint;
    bool fSelected = false;
    bool pDone = false;
    bool FFillGradient = true;
    int FBigLabelLeft = 10;
    int FBigLabeltop = 10;
    bool FVertical = false;
    std::array<QColor, 256> Colors;
    TImage* FImage = nullptr;
    QColor FBeginColor;
    QColor FEndColor;
    int FNumberOfColors = 255;

    // The branding copies its title colours in without a repaint.
    friend class TLumCustom;
};
