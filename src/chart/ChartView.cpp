/*
 * Connects the chart logic of ChartCore to a Qt widget. Painting sets the control size, lets
 * Event_Paint draw into an image and then copies that image to the screen; the picture export
 * takes the same path with an image of its own. The Raise methods turn the core's callbacks into
 * signals, and MakeTimer supplies timers that share one scale factor with the view.
 */
#include "chart/ChartView.h"

#include <QMetaMethod>

#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/picture.h"
#include "platform_ui/QtGraphics.h"

namespace {

// A chart timer that runs: a QTimer on the UI thread that follows the
// chart timer's mode, period and enabled flag.
class QtChartTimer : public ChartTimer
{
  public:
    // The scale is shared, not copied, so a later SetTimerScale also reaches existing timers, from
    // their next start on.
    explicit QtChartTimer(std::shared_ptr<double> scale) : scale_(std::move(scale))
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
    }

  protected:
    void changed() override
    {
        if (!Running()) {
            timer_.stop();
            return;
        }
        // Starting a QTimer that is already running restarts it, so each change begins a full new
        // interval.
        timer_.setSingleShot(GetMode() == Mode::Single);
        // A period of 1000 with a scale of 0.1 runs for 100 ms. Negative results become 0, and the
        // cap of 2e9 keeps the value within int.
        const double ms = std::max<double>(0.0, double(Period()) * *scale_);
        timer_.start(int(std::lround(std::min(ms, 2e9))));
    }

  private:
    std::shared_ptr<double> scale_;
    QTimer timer_;
};

} // namespace

ChartView::ChartView(QWidget *parent) : QWidget(parent) {}

ChartView::~ChartView() = default;

void ChartView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Open();
}

void ChartView::paintEvent(QPaintEvent *event)
{
    (void)event;
    const QSize size = this->size();
    if (size.isEmpty())
        return;
    // The image is replaced only when the size changes; otherwise the painting starts on top of
    // the previous picture.
    if (backing_.size() != size) {
        backing_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        backing_.setDevicePixelRatio(1);
        backing_.fill(Qt::white);
    }
    SetControlSize(size.width(), size.height());
    {
        // The inner scope ends the drawing on the image before it is read below.
        QtGraphics g(backing_);
        Event_Paint(g);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), backing_);
}

std::shared_ptr<platform::Picture> ChartView::ExportAsPicture()
{
    // An empty widget still exports a 1 by 1 picture.
    const int w = std::max(1, width()), h = std::max(1, height());
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    SetControlSize(w, h);
    {
        QtGraphics g(image);
        Event_Paint(g);
    }
    // Undoes the premultiplied alpha, so each 32-bit pixel read below holds plain ARGB values.
    image = image.convertToFormat(QImage::Format_ARGB32);
    auto picture = std::make_shared<platform::Picture>(w, h);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            picture->SetPixel(x, y, line[x]);
    }
    return picture;
}

void ChartView::RaiseOpen()
{
    emit Opened();
}

void ChartView::RaiseGetFillPicture(std::shared_ptr<platform::Picture> &picture,
                                    const std::shared_ptr<ChartSerie> &serie, int64_t index,
                                    const std::string &text, int64_t width, int64_t height)
{
    // Passes the address of the caller's variable, so a handler must be connected directly: a
    // queued one would run after this call, too late to supply the picture.
    emit GetFillPicture(&picture, serie, index, QString::fromStdString(text), width, height);
}

bool ChartView::HandlesGetFillPicture() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&ChartView::GetFillPicture));
}

void ChartView::RaiseAnimationFinished()
{
    emit AnimationFinished();
}

void ChartView::RaiseMouseMove(int64_t x, int64_t y, int64_t value)
{
    emit MouseMove(x, y, value);
}

void ChartView::RaiseClosestDataPointChanged(const std::shared_ptr<ChartDataPoint> &point)
{
    emit ClosestDataPointChanged(point);
}

void ChartView::InvalidateControl(bool erase)
{
    // The paint routine draws every pixel, so nothing needs erasing.
    (void)erase;
    // Only schedules a paint, and Qt merges several requests into one; RefreshControl paints at
    // once.
    update();
}

void ChartView::RefreshControl()
{
    repaint();
}

std::shared_ptr<ChartTimer> ChartView::MakeTimer()
{
    return std::make_shared<QtChartTimer>(timerScale_);
}

void ChartView::ApplyControlSettings(bool eraseBackground, bool doubleBuffer, bool acceptFocus)
{
    // Qt double-buffers every widget, so that setting has nothing to change.
    (void)doubleBuffer;
    // Opaque means Qt does not clear the background first, which works because paintEvent covers
    // the whole widget with its image.
    setAttribute(Qt::WA_OpaquePaintEvent, !eraseBackground);
    setFocusPolicy(acceptFocus ? Qt::StrongFocus : Qt::NoFocus);
}
