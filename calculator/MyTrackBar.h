#pragma once

#include <QList>
#include <QSlider>

// The zoom slider: an integer slider with range, position, steps, optional
// tick marks and a selection band. Besides Position, PositionOnly moves the
// thumb without firing OnChange (the Change signal).
class TMyTrackBar : public QSlider {
    Q_OBJECT
public:
    enum TMyTrackBarOrientation {
        trHorizontal,
        trVertical
    };
    enum TMyTickMark {
        tmBottomRight,
        tmTopLeft,
        tmBoth
    };
    enum TMyTickStyle {
        tsNone,
        tsAuto,
        tsManual
    };

    // Above this many positions automatic ticks are not drawn.
    static constexpr int AutoTickLimit = 10000;

    explicit TMyTrackBar(QWidget* parent = nullptr);

    int Min() const { return m_min; }
    void SetMin(int value);
    int Max() const { return m_max; }
    void SetMax(int value);
    int Position() const { return m_position; }
    void SetPosition(int value);
    int PositionOnly() const { return m_position; }
    void SetPositionOnly(int value);

    int LineSize() const { return m_lineSize; }
    void SetLineSize(int value);
    int PageSize() const { return m_pageSize; }
    void SetPageSize(int value);
    int Frequency() const { return m_frequency; }
    void SetFrequency(int value);
    int ThumbLength() const { return m_thumbLength; }
    void SetThumbLength(int value);
    bool SliderVisible() const { return m_sliderVisible; }
    void SetSliderVisible(bool value);
    int SelStart() const { return m_selStart; }
    void SetSelStart(int value);
    int SelEnd() const { return m_selEnd; }
    void SetSelEnd(int value);

    TMyTrackBarOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TMyTrackBarOrientation value);
    TMyTickMark TickMarks() const { return m_tickMarks; }
    void SetTickMarks(TMyTickMark value);
    TMyTickStyle TickStyle() const { return m_tickStyle; }
    void SetTickStyle(TMyTickStyle value);

    void SetTick(int position);
    QList<int> Ticks() const { return m_ticks; }

    // The positions at which ticks are drawn now.
    QList<int> VisibleTicks() const;

    // While the holding window is being loaded, an orientation change keeps
    // the size.
    void SetLoading(bool loading) { m_loading = loading; }

    // How often the slider was rebuilt with a new style (style changes and
    // crossing the automatic-tick limit).
    int RebuildCount() const { return m_rebuilds; }

    // Fires Change.
    void Changed();

signals:
    void Change(TMyTrackBar* sender);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setParams(int position, int min, int max, bool notify);
    void rebuild();
    void applyThumb();
    void onNativeValue(int value);
    bool autoTicksShown() const;

    int m_min = 0;
    int m_max = 10;
    int m_position = 0;
    int m_lineSize = 1;
    int m_pageSize = 2;
    int m_frequency = 1;
    int m_thumbLength = 20;
    bool m_sliderVisible = true;
    int m_selStart = 0;
    int m_selEnd = 0;
    TMyTrackBarOrientation m_orientation = trHorizontal;
    TMyTickMark m_tickMarks = tmBottomRight;
    TMyTickStyle m_tickStyle = tsAuto;
    QList<int> m_ticks;
    bool m_loading = false;
    bool m_applying = false;
    int m_rebuilds = 0;
};
