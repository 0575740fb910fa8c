#pragma once

#include <QList>
#include <QString>

namespace reports {

// One choice of a report filter: the value bound in the query and the label shown.
struct ReportOption {
    QString value;
    QString label;
    bool operator==(const ReportOption&) const = default;
};

using ReportOptions = QList<ReportOption>;

}  // namespace reports
