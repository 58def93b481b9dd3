#pragma once
// Work that a window's first picture does not need, held back until that
// picture is on the screen: posted from the window's first paint, it runs
// once the event loop is free again. A window that is not painted within the
// fallback time (hidden, minimised) gets the work then; RunNow runs it at once.
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWidget;

class AfterFirstPaint : public QObject
{
    Q_OBJECT
  public:
    AfterFirstPaint(QWidget *window, std::function<void()> work, int fallbackMs);
    // Runs the work now when it has not run yet.
    void RunNow();
    // True until the work has run.
    bool Pending() const { return static_cast<bool>(work_); }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    QPointer<QWidget> window_;
    std::function<void()> work_;
    QTimer fallback_;
    bool posted_ = false;
};
