/*
 * Connects the chart engine to Qt: widget events go in through the Event_ handlers, and the
 * engine's requests come back out as signals, repaints and timers. Painting works with two images
 * of the widget's size: backing_, which is shown, and cache_, a base render without overlays. A
 * repaint made under overlayRepaint_ whose render key still matches draws just the overlays over
 * cache_; otherwise the chart is painted in full. A press that the chart takes sets pressTaken_,
 * which decides whether the following drags and release reach it.
 */
#include "chart_ui/ChartView.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QShowEvent>
#include <QTimer>
#include <QWheelEvent>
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
    // The scale is shared with the view, so a later SetTimerScale also reaches timers already
    // made. A running QTimer keeps its old interval until changed() runs again.
    explicit QtChartTimer(std::shared_ptr<double> scale) : scale_(std::move(scale))
    {
        timer_.setTimerType(Qt::PreciseTimer);
        // The connection needs no context object for the captured this: timer_ is a member, so the
        // signal's source goes when this object does.
        QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
    }

  protected:
    // Starting a QTimer that runs restarts it, so each call with the timer enabled begins a fresh
    // interval.
    void changed() override
    {
        if (!Running()) {
            timer_.stop();
            return;
        }
        timer_.setSingleShot(GetMode() == Mode::Single);
        // A period of 1000 at scale 0.01 gives 10 ms. The 2e9 cap stays below the largest 32-bit
        // int, 2147483647, so the rounded value fits the cast.
        const double ms = std::max<double>(0.0, double(Period()) * *scale_);
        timer_.start(int(std::lround(std::min(ms, 2e9))));
    }

  private:
    std::shared_ptr<double> scale_;
    QTimer timer_;
};

// Runs a chart handler from a Qt event handler, which nothing may leave by
// an exception: a failing handler ends that one event.
template <class F> void guarded(F &&f)
{
    // What f changed before it threw stays changed. The callers still go on to accept the event or
    // restore their flags.
    try {
        f();
    } catch (...) {
    }
}

} // namespace

ChartView::ChartView(QWidget *parent) : QWidget(parent)
{
    // Without tracking, Qt sends moves only while a button is held, and hovering would never reach
    // the chart.
    setMouseTracking(true);
    setAcceptDrops(true);
}

ChartView::~ChartView() = default;

void ChartView::showEvent(QShowEvent *event)
{
    // Qt sends a show event each time the widget is shown again, so Open() is called repeatedly
    // and has to bear that.
    QWidget::showEvent(event);
    Open();
}

void ChartView::paintEvent(QPaintEvent *event)
{
    (void)event;
    const QSize size = this->size();
    if (size.isEmpty())
        return;
    if (backing_.size() != size) {
        backing_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
        backing_.setDevicePixelRatio(1);
        backing_.fill(Qt::white);
    }
    SetControlSize(size.width(), size.height());
    // Key 0 means no usable cache. An ordinary repaint gets it without asking for the render key,
    // and so always takes the full path.
    const uint64_t key = overlayRepaint_ ? RenderKey() : 0;
    if (key != 0 && key == cacheKey_ && cache_.size() == size) {
        // Only the hovered or followed point changed: the chart under it stands.
        backing_ = cache_;
        // QImage shares pixels until one side is written, so drawing into backing_ here leaves
        // cache_ free of overlays.
        QtGraphics g(backing_);
        guarded([&] { DrawOverlays(g); });
    } else {
        // From white, as an exported picture starts: nothing of an earlier
        // paint (a moved marker, a bubble) stays where the chart paints nothing.
        if (!Freeze && Plot)
            backing_.fill(Qt::white);
        // Cleared before the paint and read after it: if Event_Paint leaves it false, the frame is
        // neither cached nor given overlays.
        mBaseRendered = false;
        mOverlaysSuppressed = true;
        {
            // The inner scope ends this drawing object before backing_ is copied and drawn on by
            // the next one.
            QtGraphics g(backing_);
            Event_Paint(g);
        }
        mOverlaysSuppressed = false;
        // Zeroed first, so a paint without a base render leaves a cache that cannot match later.
        cacheKey_ = 0;
        if (mBaseRendered) {
            cache_ = backing_.copy();
            cacheKey_ = RenderKey();
            QtGraphics g(backing_);
            guarded([&] { DrawOverlays(g); });
        }
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), backing_);
}

// Works because RefreshControl paints before it returns, while the flag is set; a queued update()
// would paint after the flag was restored. Saving the old value keeps an outer overlay repaint
// marked when calls nest.
void ChartView::RefreshOverlays()
{
    const bool was = overlayRepaint_;
    overlayRepaint_ = true;
    RefreshControl();
    overlayRepaint_ = was;
}

// Immediate repaints made by the base handler count as overlay repaints. If the handler changed
// more than that, the render key differs and paintEvent renders in full.
void ChartView::HelptagAction(ChartTimer &timer)
{
    const bool was = overlayRepaint_;
    overlayRepaint_ = true;
    guarded([&] { ChartCore::HelptagAction(timer); });
    overlayRepaint_ = was;
}

std::shared_ptr<platform::Picture> ChartView::ExportAsPicture()
{
    // A zero width or height would make a null image, so the smallest export is 1 by 1. The render
    // has its own image and leaves backing_ and cache_ alone.
    const int w = std::max(1, width()), h = std::max(1, height());
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        QtGraphics g(image);
        ExportInto(g, w, h);
    }
    // Undoes the premultiplied alpha, so the picture receives plain colours: half-transparent red
    // goes from 0x80800000 to 0x80FF0000. Each pixel is then one 32-bit word that can be read
    // straight from the scan line.
    image = image.convertToFormat(QImage::Format_ARGB32);
    auto picture = std::make_shared<platform::Picture>(w, h);
    for (int y = 0; y < h; ++y) {
        const auto *line = reinterpret_cast<const uint32_t *>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            picture->SetPixel(x, y, line[x]);
    }
    return picture;
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // With no button down a move is a hover. With one down it is a drag, but only after a press
    // the chart took; other moves are dropped.
    if (event->buttons() == Qt::NoButton)
        guarded([&] { Event_MouseMove(p.x(), p.y()); });
    else if (pressTaken_)
        guarded([&] { Event_MouseDrag(p.x(), p.y()); });
    event->accept();
}

void ChartView::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Cleared first, so a handler that throws counts as a press not taken.
    pressTaken_ = false;
    guarded([&] { pressTaken_ = Event_MouseDown(p.x(), p.y()); });
    event->accept();
}

void ChartView::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (pressTaken_)
        guarded([&] { Event_MouseUp(p.x(), p.y()); });
    pressTaken_ = false;
    event->accept();
}

void ChartView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A second press: the chart's own press handling.
    mousePressEvent(event);
}

void ChartView::wheelEvent(QWheelEvent *event)
{
    const QPoint p = event->position().toPoint();
    guarded(
        [&] { Event_MouseWheel(p.x(), p.y(), event->angleDelta().x(), event->angleDelta().y()); });
    event->accept();
}

void ChartView::keyPressEvent(QKeyEvent *event)
{
    guarded([&] { Event_KeyDown(event->text().toStdString()); });
    event->accept();
}

void ChartView::keyReleaseEvent(QKeyEvent *event)
{
    guarded([&] { Event_KeyUp(event->text().toStdString()); });
    event->accept();
}

void ChartView::enterEvent(QEnterEvent *event)
{
    guarded([&] { Event_MouseEnter(); });
    event->accept();
}

void ChartView::leaveEvent(QEvent *event)
{
    guarded([&] { Event_MouseExit(); });
    event->accept();
}

void ChartView::focusInEvent(QFocusEvent *event)
{
    guarded([&] { Event_GotFocus(); });
    event->accept();
}

void ChartView::focusOutEvent(QFocusEvent *event)
{
    guarded([&] { Event_LostFocus(); });
    event->accept();
}

void ChartView::dragEnterEvent(QDragEnterEvent *event)
{
    // Taken, so that the owner does not get the drag, but nothing is dropped.
    guarded([&] { Event_DragEnter(int64_t(event->proposedAction())); });
    // Set after the handler has seen the proposed action. The accept that follows is what makes Qt
    // go on sending this drag's moves.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void ChartView::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint p = event->position().toPoint();
    guarded([&] { Event_DragOver(p.x(), p.y(), int64_t(event->proposedAction())); });
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void ChartView::dragLeaveEvent(QDragLeaveEvent *event)
{
    guarded([&] { Event_DragExit(0); });
    event->accept();
}

void ChartView::dropEvent(QDropEvent *event)
{
    guarded([&] { Event_DropObject(int64_t(event->proposedAction())); });
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void ChartView::RaiseOpen()
{
    emit Opened();
}

void ChartView::RaiseGetFillPicture(std::shared_ptr<platform::Picture> &picture,
                                    const std::shared_ptr<ChartSerie> &serie, int64_t index,
                                    const std::string &text, int64_t width, int64_t height)
{
    // The receiver must be connected directly: the address is that of the caller's variable, which
    // has to hold the answer when emit returns.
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
    update();
}

// Paints before it returns, unlike InvalidateControl, whose calls Qt can merge into one later
// paint.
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
    // The attribute tells Qt that the widget fills all its pixels, so Qt skips the background;
    // hence the inverted flag.
    setAttribute(Qt::WA_OpaquePaintEvent, !eraseBackground);
    setFocusPolicy(acceptFocus ? Qt::StrongFocus : Qt::NoFocus);
}
