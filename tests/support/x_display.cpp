#include "support/x_display.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {
// Starting an X server and its manager under the sanitizers on a busy machine.
constexpr int kStartLimitMs = 60000;

void end(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
}
}  // namespace

XDisplay::XDisplay(int width, int height) {
    for (const char* tool : {"Xvfb", "openbox"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            error_ = QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(QLatin1String(tool));
            return;
        }
    }
    // The server picks a free display and writes its number once it takes clients.
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("%1x%2x24").arg(width).arg(height),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    TestEnv::waitUntil(
        [&] {
            server_.waitForReadyRead(100);
            number += server_.readAllStandardOutput();
            return number.contains('\n') || server_.state() == QProcess::NotRunning;
        },
        kStartLimitMs);
    if (!number.contains('\n')) {
        error_ = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(server_.readAllStandardError());
        return;
    }
    name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    // openbox runs its start-up command once it manages the screen.
    const QString ready = folder_.filePath(QStringLiteral("manager-ready"));
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), name_);
    manager_.setProcessEnvironment(environment);
    manager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    manager_.start(QStringLiteral("openbox"), {QStringLiteral("--startup"), QStringLiteral("touch ") + ready});
    if (!TestEnv::waitUntil([&] { return QFile::exists(ready) || manager_.state() == QProcess::NotRunning; },
                            kStartLimitMs) ||
        !QFile::exists(ready))
        error_ = QStringLiteral("openbox did not start on ") + name_;
}

XDisplay::~XDisplay() {
    end(manager_);
    end(server_);
}

QProcessEnvironment XDisplay::onThisDisplay(QProcessEnvironment environment) const {
    environment.insert(QStringLiteral("DISPLAY"), name_);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}
