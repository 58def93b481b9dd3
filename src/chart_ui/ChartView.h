#pragma once
// The chart control on screen: a QWidget over ChartCore. It opens once, when
// first shown or by an explicit Open(), runs the help-tag and animation
// timers on the UI thread, and passes the chart's events to its owner as
// signals. It paints through the chart's pipeline into a backing image of
// its own size and shows that image.
#include <QImage>
#include <QString>
#include <QWidget>
#include <memory>

#include "chart/ChartCore.h"

class ChartView : public QWidget, public ChartCore
{
    Q_OBJECT

  public:
    explicit ChartView(QWidget *parent = nullptr);
    ~ChartView() override;

    // Stretches (above 1) or shortens (below 1) every timer's real interval,
    // so tests can run the timers quickly; the periods the chart sets stay.
    void SetTimerScale(double scale) { *timerScale_ = scale; }

    // The finished chart at the control's size, without overlays, for saving
    // as a picture.
    std::shared_ptr<platform::Picture> ExportAsPicture();
    // What the last paint put on screen.
    const QImage &BackingImage() const { return backing_; }

  signals:
    // The chart has opened and is ready to be filled.
    void Opened();
    // Declared for owners; the control does not raise it.
    void GetHelpTag();
    // A plot asks for a fill picture: the handler sets *picture.
    void GetFillPicture(std::shared_ptr<platform::Picture> *picture,
                        std::shared_ptr<ChartSerie> serie, qint64 index, QString text, qint64 width,
                        qint64 height);
    void AnimationFinished();
    void MouseMove(qint64 x, qint64 y, qint64 value);
    void ClosestDataPointChanged(std::shared_ptr<ChartDataPoint> point);

  protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    // The pointer, keys, wheel and drags go to the chart's handlers and are
    // accepted, so that no parent sees them.
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

    void RefreshOverlays() override;
    void HelptagAction(ChartTimer &timer) override;

    void RaiseOpen() override;
    void RaiseGetFillPicture(std::shared_ptr<platform::Picture> &picture,
                             const std::shared_ptr<ChartSerie> &serie, int64_t index,
                             const std::string &text, int64_t width, int64_t height) override;
    bool HandlesGetFillPicture() const override;
    void RaiseAnimationFinished() override;
    void RaiseMouseMove(int64_t x, int64_t y, int64_t value) override;
    void RaiseClosestDataPointChanged(const std::shared_ptr<ChartDataPoint> &point) override;
    void InvalidateControl(bool erase) override;
    void RefreshControl() override;
    std::shared_ptr<ChartTimer> MakeTimer() override;
    void ApplyControlSettings(bool eraseBackground, bool doubleBuffer, bool acceptFocus) override;

  private:
    QImage backing_;
    // The last full render without its overlays, and what it was made of.
    QImage cache_;
    uint64_t cacheKey_ = 0;
    // The repaint under way changes only the overlays.
    bool overlayRepaint_ = false;
    // The last press hit a slice: its drag and release are the chart's.
    bool pressTaken_ = false;
    std::shared_ptr<double> timerScale_ = std::make_shared<double>(1.0);
};
