#pragma once
// The size the result window and the chart window share in the settings
// WDETwidth and WDETheight: read when a window opens, stored once a resize
// has settled (not on every step of a drag) and when the window closes.
#include <QObject>

class QTimer;
class QWidget;

class StoredWindowSize : public QObject
{
  public:
    explicit StoredWindowSize(QWidget &window);

    // Resizes the window to the stored size when both numbers, truncated,
    // lie in 1..32000; otherwise the window keeps its size.
    void Restore();
    // From the window's resize handling; only an open, shown window arms
    // the settle timer.
    void Resized();
    // Stores a size that is still settling.
    void Close();
    // Set at the end of the window's open handling.
    bool Opened = false;

    // How long a size must stand before it is stored (tests shorten it).
    static void SetSettleMs(int ms);

  private:
    void store();

    QWidget &window_;
    QTimer *timer_;
    static int settleMs_;
};
