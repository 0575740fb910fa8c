#pragma once

#include "features/shifts/data/models/shift_models.h"

#include <QJsonArray>
#include <QString>

namespace shifts::ZReportText {

// The Z report's lines as they print, in the language and money format of the moment it is
// issued: objects with a "kind" (title, text, row, total, rule, stamp), a "label" and a
// "value". Stored with the report, so a reprint never formats anything again. Reads the
// language and the settings: call it on the window's thread.
QJsonArray document(const ZReportData& report);

// "T1-Z-000007".
QString numberText(const QString& tillCode, qint64 number);

// A method's name as the user reads it ("Cash", "Card"); an unknown one as stored.
QString methodName(const QString& method);

}  // namespace shifts::ZReportText
