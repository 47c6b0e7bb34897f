#pragma once

#include "lens/CameraGeometry.h"
#include "planner/drawings/DrawingStyle.h"

#include <QRectF>
#include <QWidget>
#include <optional>

class QPainter;

namespace planner {

// A widget that draws one camera, in the drawing style it is given, over
// its whole area; with no camera it shows the paper alone.
class CameraDrawing : public QWidget {
    Q_OBJECT

public:
    explicit CameraDrawing(QWidget* parent = nullptr);

    // view is what lens::Evaluate made of spec.
    void SetCamera(const lens::CameraSpec& spec, const lens::CameraView& view);
    void ClearCamera();
    void SetStyle(const DrawingStyle& style);
    const DrawingStyle& Style() const { return m_style; }

protected:
    void paintEvent(QPaintEvent* event) override;
    virtual void paintCamera(QPainter& painter, const QRectF& area, const lens::CameraSpec& spec,
                             const lens::CameraView& view) const = 0;
    // What the drawing shows in words (its legend), for a screen reader.
    virtual QStringList describe(const lens::CameraSpec& spec, const lens::CameraView& view) const = 0;

private:
    void updateDescription();

    std::optional<lens::CameraSpec> m_spec;
    lens::CameraView m_view;
    DrawingStyle m_style;
};

} // namespace planner
