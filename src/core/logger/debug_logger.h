#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QString>

// The plain-text trace of a run. Lines keep the order of the calls, from any thread:
// they are appended by one writer thread, one at a time, each opening and closing the file.
class DebugLogger {
public:
    // Creates the file (and its folders) when missing, waits for the lines queued so far,
    // then empties it. Throws std::runtime_error when the file cannot be created or emptied.
    static void init();

    // Answers at once; the future finishes when the line is in the file, or carries the
    // append's error. A failed append never stops the lines behind it.
    static QFuture<void> log(const QString& message);
    // Writes the line and waits for it, so the log shows how far a step got; a lost line is
    // ignored and never stops the step.
    static void logAndWait(const QString& message);
    // The same, awaited without blocking the caller's thread.
    static QCoro::Task<> logAwaited(QString message);

    // "[2026-12-14 13:40:15.123] message\n" (microseconds only when not zero).
    static QString formatLine(const QString& message);

    // $AMBREL_DEBUG_LOG, else the per-user state folder.
    static QString path();

    // Blocks until every queued line is written (tests, shutdown).
    static void flush();
};
