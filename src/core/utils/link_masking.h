#pragma once

#include <QString>

// A link with every query and fragment value replaced by "***": account links carry
// one-time codes that must not reach the log. Text that is not a link comes back unchanged.
QString maskLink(const QString& link);
