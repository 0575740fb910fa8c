#pragma once

#include <QDate>
#include <QDateTime>

// What every page means by revenue, orders, average order and profit, and by its periods.
// Only completed sales count: a refunded or cancelled sale is shown apart, never added in.
// A sale's revenue is what it was paid less its VAT (the tax is not the shop's): with prices
// that include VAT the subtotal holds the VAT too, so the stored total less the stored VAT is
// the one form that is net of VAT and of the discount either way (with VAT off it is 0).
namespace SalesFigures {

// The condition and the revenue of a sale row named s, as literals so that statements
// written as one literal can take them in.
#define AMBREL_COUNTED_SALE "s.status = 'completed'"
#define AMBREL_SALE_REVENUE "(s.total_amount - s.tax_amount)"

inline constexpr const char* kCountedStatus = "completed";
inline constexpr const char* kCountedSale = AMBREL_COUNTED_SALE;
inline constexpr const char* kSaleRevenue = AMBREL_SALE_REVENUE;

// The periods a page may offer, in whole local calendar days: "this week" runs Monday to
// Sunday, "this month" and "this year" to their last day, "last 7 days" from six days
// before today through today.
enum class Period { today, yesterday, thisWeek, last7Days, last30Days, thisMonth, thisYear };

QDate firstDay(Period period, QDate today);
QDate lastDay(Period period, QDate today);

// The first moment of the first day and the last second of the last day.
QDateTime periodStart(Period period, const QDateTime& now);
QDateTime periodEnd(Period period, const QDateTime& now);

}  // namespace SalesFigures
