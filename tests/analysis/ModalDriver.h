#pragma once
// Drives modal windows from tests: an action runs on the next modal widget
// of a type once it is on screen, from a timer of the event loop that the
// modal call itself runs.
#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

namespace analysistest {

// Runs action(w) on the first visible active modal widget of type T other
// than notThis; gives up after timeoutMs. Returns the watcher, which the
// caller deletes when the window it waits for may never come.
template <class T>
QPointer<QTimer> WhenModal(std::function<void(T *)> action, QWidget *notThis = nullptr,
                           int timeoutMs = 5000)
{
    auto *timer = new QTimer();
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, action, notThis, timeoutMs] {
        *waited += 10;
        T *w = qobject_cast<T *>(QApplication::activeModalWidget());
        if (w && w != notThis && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(w);
        } else if (*waited > timeoutMs) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
    return timer;
}

} // namespace analysistest
