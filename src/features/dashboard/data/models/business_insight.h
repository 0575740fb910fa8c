#pragma once

#include <QString>

namespace dashboard {

enum class InsightSeverity { info, warning, critical };

// A short finding about the day's figures; title and description are already translated.
struct BusinessInsight {
    QString id;
    QString title;
    QString description;
    InsightSeverity severity = InsightSeverity::info;
};

}  // namespace dashboard
