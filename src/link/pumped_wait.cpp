/*
 * Both waits run a local event loop, so other handlers can run before they return; without an
 * application object they simply block.
 */
#include "link/pumped_wait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

void RunWhilePumping(const std::function<void()>& work) {
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    QEventLoop loop;
    QThread* thread = QThread::create(work);
    // Queued, so a finish between the isFinished() check and exec() still ends the loop; a direct
    // quit() before exec() would be lost.
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    if (!thread->isFinished())
        loop.exec();
    thread->wait();
    delete thread;
}

void PumpFor(int milliseconds) {
    if (!QCoreApplication::instance()) {
        QThread::msleep(static_cast<unsigned long>(std::max(0, milliseconds)));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(std::max(0, milliseconds), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}
