#pragma once

#include <QDateTime>
#include <QString>

// The local time text the database stores: "YYYY-MM-DD HH:MM:SS", no fractions.
QString storedLocalTime(const QDateTime& time);
