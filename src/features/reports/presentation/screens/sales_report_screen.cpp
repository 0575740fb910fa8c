#include "features/reports/presentation/screens/sales_report_screen.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/documents/report_export_service.h"
#include "core/documents/report_print_service.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/format/record_number.h"
#include "core/localization/localization.h"
#include "core/localization/user_names.h"
#include "core/logger/debug_logger.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "features/reports/presentation/screens/report_page_parts.h"
#include "features/reports/presentation/widgets/report_chart_card.h"
#include "features/reports/presentation/widgets/report_charts.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_pills.h"
#include "features/reports/presentation/widgets/report_screen_support.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QCoro/QCoroFuture>
#include <QHBoxLayout>
#include <QMenu>

namespace reports {

namespace {

const QString kPaymentKey = QStringLiteral("paymentMethod");

// The number the sale's receipt is headed with, which the shop reads the sale by.
QString shownNumber(const SalesReportRow& row) { return RecordNumber::shown(row.invoiceId, row.invoiceNumber); }

// The sale status pill: completed reads as success, refunded and cancelled as error,
// anything else (nothing included) as warning.
QWidget* statusPill(const QString& status) {
    const QString lower = status.toLower();
    ReportPillTone tone = ReportPillTone::warning;
    if (lower == QLatin1String("completed")) tone = ReportPillTone::success;
    if (lower == QLatin1String("refunded") || lower == QLatin1String("cancelled")) tone = ReportPillTone::error;
    return new ReportStatusPill(status, ReportStatusPill::background(tone), ReportStatusPill::foreground(tone), false);
}

QWidget* methodPill(const QString& method) {
    auto* pill = new ReportStatusPill(method, &AppThemeColors::surfaceContainerHigh, &AppThemeColors::onSurface, false);
    pill->setCornerRadius(4);
    return pill;
}

QWidget* moneyCell(double amount, bool bold = false) {
    return reportProtectedCell(reportTextCell(CurrencyFormatter::format(amount), &AppThemeColors::onSurface, bold));
}

std::vector<ReportTableColumn<SalesReportRow>> salesColumns() {
    using Column = ReportTableColumn<SalesReportRow>;
    std::vector<Column> columns;
    const auto add = [&columns](const char* key, ReportColumnAlign align,
                                std::function<QWidget*(const SalesReportRow&)> b) {
        const int index = static_cast<int>(columns.size());
        columns.push_back(Column{trKey(key), align, SalesReportScreen::sortKeyAt(index).has_value(), std::move(b)});
    };
    add("reports.sales.colInvoiceId", ReportColumnAlign::left,
        [](const SalesReportRow& r) { return reportTextCell(shownNumber(r), &AppThemeColors::primary); });
    add("reports.sales.colDateTime", ReportColumnAlign::left,
        [](const SalesReportRow& r) { return reportTextCell(DateTimeFormat::dateTime(r.createdAt)); });
    add("reports.sales.colCashier", ReportColumnAlign::left,
        [](const SalesReportRow& r) { return reportTextCell(UserNames::shown(r.cashier)); });
    add("reports.sales.colPaymentMethod", ReportColumnAlign::left,
        [](const SalesReportRow& r) { return methodPill(r.paymentMethod); });
    add("reports.sales.colSubtotal", ReportColumnAlign::right,
        [](const SalesReportRow& r) { return moneyCell(r.subtotal); });
    add("reports.sales.colDiscount", ReportColumnAlign::right,
        [](const SalesReportRow& r) { return moneyCell(r.discount); });
    add("reports.sales.colTax", ReportColumnAlign::right, [](const SalesReportRow& r) { return moneyCell(r.tax); });
    add("reports.sales.colGrandTotal", ReportColumnAlign::right,
        [](const SalesReportRow& r) { return moneyCell(r.grandTotal, true); });
    add("reports.common.statusLabel", ReportColumnAlign::center,
        [](const SalesReportRow& r) { return statusPill(r.status); });
    return columns;
}

std::optional<DataRowStyle> salesRowStyle(const SalesReportRow& row) {
    const QString lower = row.status.toLower();
    if (lower != QLatin1String("refunded") && lower != QLatin1String("cancelled")) return std::nullopt;
    return DataRowStyle{ThemeColor(&AppThemeColors::errorContainer, 0.20), ThemeColor(&AppThemeColors::error)};
}

std::vector<ReportSummaryCardData> salesCards(const SalesReportSummary& s) {
    return {
        {trKey("reports.sales.totalRevenueExclVatLabel"), CurrencyFormatter::format(s.revenue), {}, std::nullopt, true},
        {trKey("reports.common.ordersLabel"), QString::number(s.orders), {}, std::nullopt, false},
        {trKey("reports.sales.avgOrderValueLabel"),
         CurrencyFormatter::format(s.averageOrderValue),
         {},
         std::nullopt,
         true},
        {trKey("reports.sales.grossProfitExclVatLabel"),
         CurrencyFormatter::format(s.grossProfit),
         {},
         ThemeColor(&AppThemeColors::success),
         true},
        {trKey("reports.sales.taxCollectedLabel"), CurrencyFormatter::format(s.taxCollected), {}, std::nullopt, true},
    };
}

}  // namespace

SalesReportScreen::SalesReportScreen(std::shared_ptr<SalesReportCubit> cubit, QWidget* parent)
    : RebuiltReportScreen(std::move(cubit), parent) {
    start();
}

std::optional<int> SalesReportScreen::sortIndex(const std::optional<QString>& sortKey) {
    return reportSortColumn(sortKey, &sortKeyAt, 9);
}

std::optional<QString> SalesReportScreen::sortKeyAt(int column) {
    switch (column) {
    case 1: return QStringLiteral("date");
    case 2: return QStringLiteral("cashier");
    case 7: return QStringLiteral("grandTotal");
    default: return std::nullopt;
    }
}

QStringList SalesReportScreen::exportHeaders() {
    return {trKey("reports.sales.colInvoiceId"), trKey("reports.sales.colDateTime"),
            trKey("reports.sales.colCashier"),   trKey("reports.sales.colPaymentMethod"),
            trKey("reports.sales.colSubtotal"),  trKey("reports.sales.colDiscount"),
            trKey("reports.sales.colTax"),       trKey("reports.sales.colGrandTotal"),
            trKey("reports.common.statusLabel")};
}

QStringList SalesReportScreen::rowToExport(const SalesReportRow& row) {
    return {shownNumber(row),
            ReportPrintService::formatDateTime(row.createdAt),
            UserNames::shown(row.cashier),
            row.paymentMethod,
            ReportExportService::money(row.subtotal),
            ReportExportService::money(row.discount),
            ReportExportService::money(row.tax),
            ReportExportService::money(row.grandTotal),
            row.status};
}

std::vector<ColumnKind> SalesReportScreen::exportKinds() {
    return {ColumnKind::id,     ColumnKind::date,   ColumnKind::text,   ColumnKind::value, ColumnKind::number,
            ColumnKind::number, ColumnKind::number, ColumnKind::number, ColumnKind::value};
}

QString SalesReportScreen::exportName(const QString& base, const ReportDateRange& range) {
    return ReportExportService::rangeName(base, range.start.date(), range.end.date());
}

std::vector<ReportSelectOption> SalesReportScreen::paymentMethodOptions() {
    // The values the point of sale stores.
    return {{QStringLiteral("cash"), trKey("reports.sales.paymentMethodCash")},
            {QStringLiteral("card"), trKey("reports.sales.paymentMethodCard")},
            {QStringLiteral("mixed"), trKey("reports.sales.paymentMethodMixed")}};
}

PrintableReport SalesReportScreen::printable(const SalesReportData& data, const ReportDateRange& range) {
    PrintableReport report;
    report.title = trKey("reports.sales.title");
    report.subtitle = trKey("reports.sales.subtitle");
    report.period = ReportPrintService::formatPeriod(range.start.date(), range.end.date());
    auto cards = std::make_shared<PrintableSummaryCards>();
    const SalesReportSummary& s = data.summary;
    cards->cards = {{trKey("reports.sales.totalRevenueExclVatLabel"), CurrencyFormatter::format(s.revenue)},
                    {trKey("reports.common.ordersLabel"), QString::number(s.orders)},
                    {trKey("reports.sales.avgOrderValueLabel"), CurrencyFormatter::format(s.averageOrderValue)},
                    {trKey("reports.sales.grossProfitExclVatLabel"), CurrencyFormatter::format(s.grossProfit)},
                    {trKey("reports.sales.taxCollectedLabel"), CurrencyFormatter::format(s.taxCollected)}};
    auto table = std::make_shared<PrintableTable>();
    table->title = trKey("reports.sales.transactionLogCurrentPageTitle");
    table->headers = exportHeaders();
    table->kinds = exportKinds();
    // Paper and workbooks show the stored values in the reader's language (the kinds say
    // which); CSV keeps them as stored.
    for (const SalesReportRow& row : data.rows) table->rows.push_back(rowToExport(row));
    report.sections = {cards, table};
    return report;
}

QList<QWidget*> SalesReportScreen::buildActions() {
    buildRefreshAndExport();
    export_->setToolTip(trKey("reports.sales.exportTooltip"));
    const auto entry = [this](const char* key, SalesExportChoice choice) {
        addExportEntry(key, [this, choice] { handleExport(choice); });
    };
    entry("reports.sales.exportCurrentPageCsv", SalesExportChoice::currentPageCsv);
    entry("reports.sales.exportCurrentPageExcel", SalesExportChoice::currentPageExcel);
    exportMenu_->addSeparator();
    entry("reports.sales.exportAllCsv", SalesExportChoice::allCsv);
    entry("reports.sales.exportAllExcel", SalesExportChoice::allExcel);
    exportMenu_->addSeparator();
    entry("documents.currentPagePdf", SalesExportChoice::currentPagePdf);
    print_ = new SecondaryButton(
        trKey("reports.sales.printLabel"), [this] { print(); }, QStringLiteral("print"));
    return {refresh_, export_, print_};
}

void SalesReportScreen::build() {
    retireWorkspace();
    const auto& state = cubit_->state();
    QList<QWidget*> actions = buildActions();

    paymentFilter_ = new ReportSelectFilter(
        trKey("reports.sales.paymentMethodsFilterLabel"), state.filters.extraValue(kPaymentKey), paymentMethodOptions(),
        [this](std::optional<QString> value) { cubit_->updateExtraFilter(kPaymentKey, value); });
    origin_ = reportOriginFilters(cubit_.get(), this);
    filterBar_ =
        reportPeriodFilterBar(cubit_.get(), {paymentFilter_, origin_->tillDropdown(), origin_->shiftDropdown()});
    cards_ = new ReportSummaryCards();

    auto* legend = new QWidget();
    auto* legendRow = new QHBoxLayout(legend);
    legendRow->setContentsMargins(0, 0, 0, 0);
    legendRow->setSpacing(16);
    legendRow->addWidget(new ReportLegendDot(&AppThemeColors::primary, trKey("reports.common.revenueExclVatLabel")));
    legendRow->addWidget(new ReportLegendDot(&AppThemeColors::outline, trKey("reports.common.profitExclVatLabel")));
    chart_ = new RevenueTrendChart();
    chartCard_ = new ReportChartCard(trKey("reports.sales.revenueTrendChartTitle"), legend, chart_, true, false, 280);

    buildTable(trKey("reports.sales.transactionLogTitle"), trKey("reports.sales.filterInvoicesHint"));

    ReportWorkspace::Options options;
    options.title = trKey("reports.sales.title");
    options.subtitle = trKey("reports.sales.subtitle");
    options.breadcrumb = new ReportBreadcrumb(trKey("reports.sales.breadcrumbLabel"));
    options.actions = actions;
    options.chartCard = chartCard_;
    options.chartBesideTable = false;
    mountWorkspace(std::move(options));
}

void SalesReportScreen::updateActions() {
    showRefreshAndExport();
    const bool hasData = cubit_->state().data.has_value();
    print_->setLabel(printing_ ? trKey("reports.sales.printPreparing") : trKey("reports.sales.printLabel"));
    print_->setEnabled(hasData && !printing_);
}

void SalesReportScreen::render() {
    if (!workspace_) return;
    const auto& state = cubit_->state();
    const bool loading = state.status == ReportStatus::loading;
    const SalesReportData empty;
    const SalesReportData& data = state.data ? *state.data : empty;
    updateActions();

    filterBar_->setDateRange(state.filters.dateRange);
    paymentFilter_->setValue(state.filters.extraValue(kPaymentKey));
    origin_->setOrigin(state.filters.origin());
    cards_->setCards(salesCards(data.summary));

    QStringList days;
    for (const SalesTrendPoint& p : data.trend) days << DateTimeFormat::dayAndMonth(p.day);
    chart_->setDayLabels(days);
    chart_->setPoints(chartPairs(data.trend, &SalesTrendPoint::revenue, &SalesTrendPoint::profit));
    chartCard_->setState(loading, data.trend.isEmpty());

    Table::Options options;
    options.title = trKey("reports.sales.transactionLogTitle");
    options.columns = salesColumns();
    sortReportTable(options, cubit_.get(), &sortKeyAt, 9);
    options.rowStyle = salesRowStyle;
    showReportPage(cubit_.get(), table_, std::move(options), pagination_);
}

QCoro::Task<> SalesReportScreen::handleExport(SalesExportChoice choice) {
    QPointer<SalesReportScreen> self(this);
    if (exporting_ || !cubit_->state().data) co_return;
    // The sales log holds the most money data: its export follows the same lock as the screen.
    auto asking = showAdminPasswordDialog(this);
    const bool allowed = co_await std::move(asking);
    if (!self || !allowed) co_return;
    const auto& state = cubit_->state();
    if (!state.data) co_return;
    const SalesReportData data = *state.data;
    const ReportFilterState filters = state.filters;
    const bool all = choice == SalesExportChoice::allCsv || choice == SalesExportChoice::allExcel;
    const bool excel = choice == SalesExportChoice::currentPageExcel || choice == SalesExportChoice::allExcel;
    const bool pdf = choice == SalesExportChoice::currentPagePdf;
    const QString baseName = exportName(
        all ? QStringLiteral("sales_report_all") : QStringLiteral("sales_report_page_%1").arg(cubit_->page()),
        filters.dateRange);
    const QStringList headers = exportHeaders();
    const QString sheetName = trKey("reports.sales.title");
    exporting_ = true;
    updateActions();
    std::shared_ptr<SalesReportCubit> cubit = cubit_;
    QString failure;
    try {
        QList<SalesReportRow> rows = data.rows;
        if (all) {
            auto reading = cubit->datasource()->fetchAllRows(filters, cubit->ascending(), cubit->sortKey());
            rows = co_await reading;
        }
        ReportExportService::Rows texts;
        texts.reserve(rows.size());
        for (const SalesReportRow& row : rows) texts.push_back(rowToExport(row));
        if (pdf) {
            auto writing = ReportPrintService::exportPdf(self, baseName,
                                                         withOrigin(printable(data, filters.dateRange), self->origin_));
            co_await writing;
        } else if (excel) {
            auto writing =
                ReportExportService::exportExcel(self, baseName, headers, std::move(texts), sheetName, exportKinds());
            co_await writing;
        } else {
            auto writing = ReportExportService::exportCsv(self, baseName, headers, std::move(texts));
            co_await writing;
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) DebugLogger::log(QStringLiteral("Sales report export failed: ") + failure);
    if (self) endExport(failure);
}

QCoro::Task<> SalesReportScreen::print() {
    QPointer<SalesReportScreen> self(this);
    if (printing_ || !cubit_->state().data) co_return;
    // Paper shows the full figures, so printing asks for the password like the screen does.
    auto asking = showAdminPasswordDialog(this);
    const bool allowed = co_await std::move(asking);
    if (!self || !allowed) co_return;
    if (!cubit_->state().data) co_return;
    PrintableReport report = withOrigin(printable(*cubit_->state().data, cubit_->state().filters.dateRange), origin_);
    printing_ = true;
    updateActions();
    QString failure;
    try {
        auto printing = ReportPrintService::printReport(self, std::move(report));
        co_await printing;
    } catch (const PrintingNotAvailableException& e) {
        failure = e.message();
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) DebugLogger::log(QStringLiteral("Sales report printing failed: ") + failure);
    if (!self) co_return;
    printing_ = false;
    updateActions();
    if (!failure.isEmpty()) {
        AppSnackBar::showError(this, trKey("reports.sales.printingSoon", {{QStringLiteral("error"), failure}}),
                               kReportErrorSnackMs);
    }
}

}  // namespace reports
