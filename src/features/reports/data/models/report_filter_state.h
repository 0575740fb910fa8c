#pragma once

#include "core/database/sale_origins.h"
#include "features/reports/data/models/report_date_range.h"

#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <optional>

namespace reports {

// Further filters by key, in insertion order; a value may be null.
using ReportExtraFilters = QList<QPair<QString, std::optional<QString>>>;

// The filters of one report; compares and hashes by value (extra entries in any order).
struct ReportFilterState {
    ReportDateRange dateRange;
    QString searchQuery;
    ReportExtraFilters extra;

    // Last 7 days up to now, no search, completed sales only.
    static ReportFilterState initial(const QDateTime& now);

    ReportFilterState copyWith(std::optional<ReportDateRange> dateRange = std::nullopt,
                               std::optional<QString> searchQuery = std::nullopt,
                               std::optional<ReportExtraFilters> extra = std::nullopt) const;
    // A copy whose extra map holds value under key, or lacks key when value is null.
    ReportFilterState withExtra(const QString& key, std::optional<QString> value) const;
    std::optional<QString> extraValue(const QString& key) const;
    // The till and shift the extra filters name (tillId, shiftId, currentShift "1").
    SaleOrigin origin() const;
    // A copy whose extra filters name that till and shift instead.
    ReportFilterState withOrigin(const SaleOrigin& origin) const;

    bool operator==(const ReportFilterState& other) const;
};

std::size_t qHash(const ReportFilterState& filters, std::size_t seed = 0) noexcept;

namespace ReportExtraKeys {
inline const QString saleStatus = QStringLiteral("saleStatus");
inline const QString categoryId = QStringLiteral("categoryId");
inline const QString supplierId = QStringLiteral("supplierId");
inline const QString paymentMethod = QStringLiteral("paymentMethod");
inline const QString tillId = QStringLiteral("tillId");
inline const QString shiftId = QStringLiteral("shiftId");
inline const QString currentShift = QStringLiteral("currentShift");
}  // namespace ReportExtraKeys

}  // namespace reports
