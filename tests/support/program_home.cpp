#include "support/program_home.h"

#include <QDir>
#include <QFile>

ProgramHome::ProgramHome() : environment_(QProcessEnvironment::systemEnvironment()) {
    const QDir root(base_.path());
    for (const char* folder : {"data", "config", "state", "runtime"}) root.mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment_.insert(QStringLiteral("AMBREL_DEBUG_LOG"), path(QStringLiteral("debug.txt")));
    environment_.insert(QStringLiteral("LOCALAPPDATA"), path(QStringLiteral("data")));
    environment_.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    environment_.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("state")));
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment_.insert(QStringLiteral("AMBREL_BACKEND_URL"), QStringLiteral("https://ambrel-offline.invalid"));
}

QString ProgramHome::program() { return QStringLiteral(AMBREL_BINARY_DIR "/ambrel"); }

QString ProgramHome::path(const QString& relative) const { return QDir(base_.path()).filePath(relative); }

QString ProgramHome::log() const {
    QFile file(path(QStringLiteral("debug.txt")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

std::unique_ptr<QProcess> ProgramHome::process() const {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment_);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    return process;
}

void ProgramHome::stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}
