#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A throw-away home for runs of the real program: its own data, configuration, state and
// runtime folders and its own debug log, so that its launches meet only one another.
class ProgramHome {
public:
    ProgramHome();

    // The built program; it may be missing when only the tests were built.
    static QString program();
    // A path inside the home ("data/Ambrel/Database/inventory.db").
    QString path(const QString& relative) const;
    // The debug log's text so far.
    QString log() const;

    // A process of the program in this home, offscreen and offline, not started yet.
    std::unique_ptr<QProcess> process() const;
    // Ends a process that still runs: asked first, then killed.
    static void stop(QProcess& process);

private:
    QTemporaryDir base_;
    QProcessEnvironment environment_;
};
