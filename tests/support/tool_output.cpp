#include "support/tool_output.h"

#include <QProcess>

QByteArray runToolBytes(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return process.readAllStandardOutput();
}

QString runTool(const QString& program, const QStringList& args) {
    return QString::fromUtf8(runToolBytes(program, args));
}
