#include "shell/AfterFirstPaint.h"

#include <QEvent>
#include <QWidget>

AfterFirstPaint::AfterFirstPaint(QWidget *window, std::function<void()> work, int fallbackMs)
    : QObject(window), window_(window), work_(std::move(work))
{
    window->installEventFilter(this);
    fallback_.setSingleShot(true);
    connect(&fallback_, &QTimer::timeout, this, &AfterFirstPaint::RunNow);
    fallback_.start(fallbackMs);
}

bool AfterFirstPaint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window_ && event->type() == QEvent::Paint && !posted_) {
        posted_ = true;
        // Queued: the paint and the flush to the screen end first.
        QMetaObject::invokeMethod(this, &AfterFirstPaint::RunNow, Qt::QueuedConnection);
    }
    return false;
}

void AfterFirstPaint::RunNow()
{
    fallback_.stop();
    if (window_)
        window_->removeEventFilter(this);
    // Taken out first: the work may open a window and so reach here again.
    std::function<void()> work = std::move(work_);
    work_ = nullptr;
    if (work)
        work();
}
