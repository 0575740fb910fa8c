#include "features/dashboard/presentation/widgets/dashboard_documents.h"

#include "core/documents/document_texts.h"
#include "core/format/record_number.h"
#include "core/localization/localization.h"
#include "core/localization/user_names.h"
#include "features/dashboard/presentation/tables/dashboard_tables.h"

#include <algorithm>
#include <memory>

namespace dashboard::DashboardDocuments {

namespace {

// A figure whose query failed (-1) is left empty rather than shown as a value.
QString money(double value) { return value < 0 ? QString() : ReportExportService::money(value); }
QString whole(long long value) { return value < 0 ? QString() : QString::number(value); }

ExportSheet figuresSheet(const DashboardState& state) {
    ExportSheet sheet;
    sheet.name = trKey("documents.dashboard.figures");
    sheet.headers = {trKey("documents.dashboard.figure"), trKey("documents.dashboard.value")};
    sheet.kinds = {ColumnKind::text, ColumnKind::number};
    if (!state.summary) return sheet;
    const DashboardSummary& s = *state.summary;
    sheet.rows = {{trKey("dashboard.summary.todaysRevenueExclVat"), money(s.todayRevenue)},
                  {trKey("documents.dashboard.yesterdaysRevenueExclVat"), money(s.yesterdayRevenue)},
                  {trKey("dashboard.summary.todaysOrders"), whole(s.todayOrders)},
                  {trKey("documents.dashboard.averageOrder"), money(s.averageOrderValue)},
                  {trKey("dashboard.summary.totalProducts"), whole(s.totalProducts)},
                  {trKey("documents.dashboard.categories"), whole(s.totalCategories)},
                  {trKey("dashboard.summary.lowStockProducts"), whole(s.totalLowStockProducts)},
                  {trKey("documents.dashboard.inventoryValue"), money(s.inventoryValue)}};
    return sheet;
}

ExportSheet weekSheet(const DashboardState& state, const QDate& today) {
    ExportSheet sheet;
    sheet.name = trKey("sales.dateLast7Days");
    sheet.headers = {trKey("documents.dashboard.day"), trKey("dashboard.charts.salesRevenueExclVat"),
                     trKey("documents.dashboard.orders")};
    sheet.kinds = {ColumnKind::text, ColumnKind::number, ColumnKind::number};
    const qsizetype days = std::max(state.weeklyRevenue.size(), state.weeklyOrders.size());
    if (days == 0) return sheet;
    double revenue = 0;
    long long orders = 0;
    for (qsizetype i = 0; i < days; ++i) {
        const QDate day = today.addDays(i - days + 1);
        const bool hasRevenue = i < state.weeklyRevenue.size();
        const bool hasOrders = i < state.weeklyOrders.size();
        if (hasRevenue) revenue += state.weeklyRevenue[i];
        if (hasOrders) orders += qRound64(state.weeklyOrders[i]);
        sheet.rows.push_back({ReportExportService::formatDate(day),
                              hasRevenue ? money(state.weeklyRevenue[i]) : QString(),
                              hasOrders ? whole(qRound64(state.weeklyOrders[i])) : QString()});
    }
    sheet.rows.push_back({trKey("documents.dashboard.weekTotal"), money(revenue), whole(orders)});
    return sheet;
}

ExportSheet topSheet(const DashboardState& state) {
    ExportSheet sheet;
    sheet.name = trKey("dashboard.topSelling.title");
    sheet.headers = {trKey("dashboard.topSelling.colProduct"), trKey("documents.sales.sku"),
                     trKey("dashboard.topSelling.colUnitsSold"), topSellerRevenueLabel()};
    sheet.kinds = {ColumnKind::text, ColumnKind::id, ColumnKind::number, ColumnKind::number};
    for (const TopSellingProductRef& p : state.topSellingProducts)
        sheet.rows.push_back({p.name, p.sku, QString::number(p.unitsSold), money(p.revenue)});
    return sheet;
}

ExportSheet lowStockSheet(const DashboardState& state) {
    ExportSheet sheet;
    sheet.name = trKey("dashboard.lowStock.title");
    sheet.headers = {trKey("dashboard.lowStock.colProduct"), trKey("dashboard.lowStock.colCurrent"),
                     trKey("dashboard.lowStock.colMinimum")};
    sheet.kinds = {ColumnKind::text, ColumnKind::number, ColumnKind::number};
    for (const LowStockProductRef& p : state.lowStockProducts)
        sheet.rows.push_back({p.name, QString::number(p.currentStock), QString::number(p.minStock)});
    return sheet;
}

QString saleStatusText(SaleStatus status) {
    switch (status) {
    case SaleStatus::completed: return Documents::valueText(QStringLiteral("completed"));
    case SaleStatus::refunded: return Documents::valueText(QStringLiteral("refunded"));
    case SaleStatus::cancelled: return Documents::valueText(QStringLiteral("cancelled"));
    }
    return {};
}

QString entryStatusText(StockEntryStatus status) {
    switch (status) {
    case StockEntryStatus::received: return trKey("dashboard.stockEntries.statusReceived");
    case StockEntryStatus::inTransit: return trKey("dashboard.stockEntries.statusInTransit");
    case StockEntryStatus::pending: return trKey("dashboard.stockEntries.statusPending");
    case StockEntryStatus::cancelled: return trKey("dashboard.stockEntries.statusCancelled");
    }
    return {};
}

ExportSheet salesSheet(const DashboardState& state) {
    ExportSheet sheet;
    sheet.name = trKey("dashboard.recentSales.title");
    sheet.headers = {trKey("dashboard.recentSales.colSaleId"), trKey("dashboard.recentSales.colDate"),
                     trKey("dashboard.recentSales.colCashier"), trKey("dashboard.recentSales.colAmount"),
                     trKey("dashboard.recentSales.colStatus")};
    sheet.kinds = {ColumnKind::id, ColumnKind::date, ColumnKind::text, ColumnKind::number, ColumnKind::text};
    for (const RecentSaleRef& s : state.recentSales) {
        sheet.rows.push_back({RecordNumber::shown(s.saleId, s.number), ReportPrintService::formatDateTime(s.createdAt),
                              UserNames::shown(s.cashierName), money(s.totalAmount), saleStatusText(s.status)});
    }
    return sheet;
}

ExportSheet receiptsSheet(const DashboardState& state) {
    ExportSheet sheet;
    sheet.name = trKey("dashboard.stockEntries.title");
    sheet.headers = {trKey("dashboard.stockEntries.colReceiptId"), trKey("dashboard.recentSales.colDate"),
                     trKey("dashboard.stockEntries.colSupplier"), trKey("dashboard.stockEntries.colTotalCost"),
                     trKey("dashboard.stockEntries.colStatus")};
    sheet.kinds = {ColumnKind::id, ColumnKind::date, ColumnKind::text, ColumnKind::number, ColumnKind::text};
    for (const RecentStockEntryRef& e : state.recentStockEntries) {
        sheet.rows.push_back(
            {RecordNumber::shown(e.stockEntryId, e.number), ReportPrintService::formatDateTime(e.receiptDate),
             e.supplier.companyName.value_or(QString()), money(e.totalCost), entryStatusText(e.status)});
    }
    return sheet;
}

std::shared_ptr<PrintableTable> tableOf(const ExportSheet& sheet) {
    auto table = std::make_shared<PrintableTable>();
    table->title = sheet.name;
    table->headers = sheet.headers;
    table->rows = sheet.rows;
    table->kinds = sheet.kinds;
    return table;
}

}  // namespace

std::vector<ExportSheet> sheets(const DashboardState& state, const QDate& today) {
    return {figuresSheet(state),  weekSheet(state, today), topSheet(state),
            lowStockSheet(state), salesSheet(state),       receiptsSheet(state)};
}

PrintableReport printable(const DashboardState& state, const QDate& today) {
    PrintableReport report;
    report.title = trKey("documents.dashboard.title");
    report.period = ReportPrintService::formatPeriod(today, today);
    auto figures = std::make_shared<PrintableSummaryCards>();
    for (const QStringList& row : figuresSheet(state).rows) figures->cards.emplace_back(row[0], row[1]);
    report.sections.push_back(figures);
    const std::vector<ExportSheet> all = sheets(state, today);
    for (std::size_t i = 1; i < all.size(); ++i) report.sections.push_back(tableOf(all[i]));
    return report;
}

QString fileName(const QDate& today) {
    return ReportExportService::rangeName(QStringLiteral("dashboard"), today, today);
}

}  // namespace dashboard::DashboardDocuments
