#pragma once

#include <QString>

// The settings' time zone for every local time of this process ("today", written times):
// an empty zone is the computer's own. An unknown zone changes nothing.
void applyProcessTimeZone(const QString& zone);
