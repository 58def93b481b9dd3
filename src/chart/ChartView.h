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
    std::shared_ptr<double> timerScale_ = std::make_shared<double>(1.0);
};
