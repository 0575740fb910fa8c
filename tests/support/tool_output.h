#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What a command-line reader (pdftotext, pdfinfo, unzip) prints for a written file.
QByteArray runToolBytes(const QString& program, const QStringList& args);
QString runTool(const QString& program, const QStringList& args);
