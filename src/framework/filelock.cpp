/*
 * Runs the waiting that the platform lock constructors share: they pass in a single non-blocking
 * try, and it is repeated here on the calling thread.
 */
#include "framework/filelock.h"

#include <QElapsedTimer>
#include <QThread>

#include "framework/logging.h"

bool FileLock::WaitForTurn(const QString& path, int timeoutMs,
                           const std::function<Attempt()>& tryOnce) {
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        switch (tryOnce()) {
            case Attempt::Taken:
                return true;
            case Attempt::Failed:
                return false;
            case Attempt::Busy:
                break;
        }
        // Checked after the try, so a timeout of 0 still gets one attempt.
        if (waited.elapsed() >= timeoutMs) {
            qCWarning(lcFile) << "the lock" << path << "was held for longer than" << timeoutMs
                              << "ms; going on without it";
            return false;
        }
        QThread::msleep(2);
    }
}
