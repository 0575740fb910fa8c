#pragma once

#include "core/dependency_injection/service_locator.h"
#include "core/documents/report_print_service.h"
#include "core/widgets/filter_dropdown.h"
#include "core/widgets/sale_origin_filters.h"
#include "features/reports/presentation/cubit/report_status.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_screen_support.h"
#include "features/reports/presentation/widgets/report_table_search_field.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The parts every paged report builds from its state holder, so that all of them filter,
// search, sort and page the same way. A Holder is a ReportPagingCubit.
namespace reports {

// The period filter with the given extra filters: a period reloads, "Clear filters" resets.
template <typename Holder>
ReportFilterBar* reportPeriodFilterBar(Holder* holder, QList<QWidget*> extraFilters = {}) {
    return new ReportFilterBar(
        holder->state().filters.dateRange, [holder](const ReportDateRange& range) { holder->updateDateRange(range); },
        [holder] { holder->resetFilters(); }, std::move(extraFilters));
}

// The till and shift filters of a report of sales, choosing through the holder; the lists
// come from the sales history's reader where the application registered it.
template <typename Holder>
SaleOriginFilters* reportOriginFilters(Holder* holder, QWidget* parent) {
    SaleOriginFilters::Options options;
    if (serviceLocator().isRegistered<SaleHistoryDatasource>()) {
        auto source = serviceLocator().get<SaleHistoryDatasource>();
        options.loadTills = [source] { return source->getTills(); };
        options.loadShifts = [source](QString tillId, int limit) {
            return source->getShifts(std::move(tillId), limit);
        };
    }
    options.onChanged = [holder](const SaleOrigin& origin) { holder->updateOrigin(origin); };
    options.origin = holder->state().filters.origin();
    return new SaleOriginFilters(std::move(options), parent);
}

// The report's period line with the till and shift it is narrowed to, if any.
inline PrintableReport withOrigin(PrintableReport report, const SaleOriginFilters* origin) {
    if (origin && !origin->describe().isEmpty()) report.period += QStringLiteral(" · ") + origin->describe();
    return report;
}

// A table whose search field searches the holder's rows as the user types.
template <typename Row, typename Holder>
ReportDataTable<Row>* reportSearchTable(Holder* holder, const QString& hint,
                                        typename ReportDataTable<Row>::Options options = {}) {
    options.searchField =
        new ReportTableSearchField([holder](const QString& text) { holder->updateSearch(text); }, hint);
    return new ReportDataTable<Row>(std::move(options));
}

// The column whose sort key is `sortKey`, among the first `columns`; none without a key.
template <typename KeyAt>
std::optional<int> reportSortColumn(const std::optional<QString>& sortKey, KeyAt keyAt, int columns) {
    if (!sortKey) return std::nullopt;
    for (int column = 0; column < columns; ++column) {
        if (keyAt(column) == sortKey) return column;
    }
    return std::nullopt;
}

// The holder's sort shown on the table, and a click on a column with a key sorting by it.
template <typename Holder, typename Options, typename KeyAt>
void sortReportTable(Options& options, Holder* holder, KeyAt keyAt, int columns) {
    options.sortColumnIndex = reportSortColumn(holder->sortKey(), keyAt, columns);
    options.sortAscending = holder->ascending();
    options.onSort = [holder, keyAt](int column) {
        if (const auto key = keyAt(column)) holder->changeSort(*key);
    };
}

// The holder's state in the table and the pager below it: loading, the error with a
// retry, the page's rows, and the pager once there are data.
template <typename Holder, typename Row>
void showReportPage(Holder* holder, ReportDataTable<Row>* table, typename ReportDataTable<Row>::Options options,
                    ReportPaginationBar* pagination) {
    const auto& state = holder->state();
    if (state.data) options.rows = state.data->rows;
    options.isLoading = state.status == ReportStatus::loading;
    options.hasError = state.status == ReportStatus::error;
    options.errorMessage = state.errorMessage;
    options.onRetry = [holder] { holder->refresh(); };
    table->setOptions(std::move(options));

    pagination->setVisible(state.data.has_value());
    if (state.data) {
        const auto total = state.data->total;
        pagination->setOptions({holder->page(), reportTotalPages(total), static_cast<int>(total), 20,
                                [holder](int page) { holder->changePage(page); }});
    }
}

}  // namespace reports
