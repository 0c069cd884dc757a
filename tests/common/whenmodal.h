// Answers the next modal dialog of a type once it is up, as a person would: tests of commands that
// run dialogs with exec() queue their answers here first.
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

template<class T>
void whenModal(std::function<void(T *)> fn)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn] {
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}
