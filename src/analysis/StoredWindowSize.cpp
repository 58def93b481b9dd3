/*
 * Delays storing a window's size with a single-shot timer: each resize restarts the wait, and its
 * end, or Close before that, writes both settings.
 */
#include "analysis/StoredWindowSize.h"

#include <QTimer>
#include <QWidget>
#include <cmath>
#include <string>

#include "platform/numbers.h"
#include "shared/DECLenFUNCT.h"

int StoredWindowSize::settleMs_ = 300;

void StoredWindowSize::SetSettleMs(int ms)
{
    settleMs_ = ms;
}

StoredWindowSize::StoredWindowSize(QWidget &window)
    : QObject(&window), window_(window), timer_(new QTimer(this))
{
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, [this] { store(); });
}

void StoredWindowSize::Restore()
{
    const double w = std::trunc(platform::Val(DECLenFUNCT::sGetALGEMEEN("WDETwidth")));
    const double h = std::trunc(platform::Val(DECLenFUNCT::sGetALGEMEEN("WDETheight")));
    // Checked before the cast, as converting an out-of-range double to int is undefined. A stored
    // 0.9 truncates to 0 and is refused.
    if (w >= 1 && h >= 1 && w <= 32000 && h <= 32000)
        window_.resize(int(w), int(h));
}

void StoredWindowSize::Resized()
{
    if (Opened && window_.isVisible())
        timer_->start(settleMs_);
}

void StoredWindowSize::Close()
{
    // A running timer means the last resize is not stored yet.
    if (timer_->isActive())
        store();
}

void StoredWindowSize::store()
{
    timer_->stop();
    DECLenFUNCT::SetALGEMEEN("WDETwidth", std::to_string(window_.width()));
    DECLenFUNCT::SetALGEMEEN("WDETheight", std::to_string(window_.height()));
}
