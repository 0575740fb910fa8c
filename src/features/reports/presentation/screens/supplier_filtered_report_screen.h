#pragma once

#include "core/localization/localization.h"
#include "core/state/cubit.h"
#include "features/reports/presentation/cubit/report_status.h"
#include "features/reports/presentation/screens/report_cells.h"
#include "features/reports/presentation/screens/report_csv_layouts.h"
#include "features/reports/presentation/screens/report_screen.h"
#include "features/reports/presentation/widgets/report_data_table.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_summary_cards.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QCoro/QCoroFuture>

#include <memory>
#include <optional>
#include <vector>

namespace reports {

// The page the supplier-filtered reports share: a supplier filter beside the date range,
// summary cards, a searchable table of one page of rows and the page bar. A screen gives
// its texts, its CSV layout, its cards and its columns; it calls start() at the end of its
// constructor, once those can be asked for. Owns its holder and closes it when it goes.
template <typename Cubit, typename Repository, typename Row, typename Data>
class SupplierFilteredReportScreen : public ReportScreen {
public:
    ~SupplierFilteredReportScreen() override { cubit_->close(); }

    Cubit* cubit() const { return cubit_.get(); }
    const ReportOptions& supplierOptions() const { return options(); }

    ReportWorkspace* workspace() const { return workspace_; }
    ReportFilterBar* filterBar() const { return filterBar_; }
    ReportSelectFilter* supplierFilter() const { return supplierFilter_; }
    ReportSummaryCards* summaryCards() const { return cards_; }
    ReportDataTable<Row>* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }

protected:
    // Translation keys, and the class name written in the debug log.
    struct Texts {
        QString logName;
        QString titleKey;
        QString subtitleKey;
        QString searchHintKey;
        QString tableTitleKey;
    };

    SupplierFilteredReportScreen(Texts texts, const ReportCsvLayout<Row>& layout, std::shared_ptr<Cubit> cubit,
                                 std::shared_ptr<Repository> repository, QWidget* parent)
        : ReportScreen(texts.logName, QStringLiteral("reports.workspace.refresh"), parent),
          texts_(std::move(texts)),
          layout_(layout),
          cubit_(std::move(cubit)),
          repository_(std::move(repository)) {
        setObjectName(texts_.logName);
        Cubit* holder = cubit_.get();

        supplierFilter_ = new ReportSelectFilter(
            trKey("reports.common.suppliersFilterLabel"), std::nullopt, {},
            [holder](std::optional<QString> value) { holder->updateExtraFilter(kSupplierKey(), std::move(value)); });
        filterBar_ = new ReportFilterBar(
            holder->state().filters.dateRange, [holder](const ReportDateRange& range) { holder->updateDateRange(range); },
            [holder] { holder->resetFilters(); }, {supplierFilter_});
        cards_ = new ReportSummaryCards;
        auto* search = new ReportTableSearchField([holder](const QString& text) { holder->updateSearch(text); },
                                                  trKey(texts_.searchHintKey));
        typename ReportDataTable<Row>::Options tableOptions;
        tableOptions.searchField = search;
        table_ = new ReportDataTable<Row>(std::move(tableOptions));
        pagination_ = new ReportPaginationBar({});

        ReportWorkspace::Options options;
        options.title = trKey(texts_.titleKey);
        options.subtitle = trKey(texts_.subtitleKey);
        options.breadcrumb = makeBreadcrumb(texts_.titleKey);
        options.filterBar = filterBar_;
        options.summaryCards = cards_;
        options.table = table_;
        options.pagination = pagination_;
        workspace_ = mountWorkspace(std::move(options));
    }

    // Renders, loads the report and the supplier list; the last step of a screen's constructor.
    void start() {
        started_ = true;
        connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
        render();
        cubit_->load();
        loadOptions(repository_->fetchSupplierOptions(), QStringLiteral("fetchSupplierOptions"));
    }

    virtual std::vector<ReportSummaryCardData> cardsFor(const std::optional<Data>& data) const = 0;
    virtual std::vector<ReportTableColumn<Row>> columns() const = 0;

    void render() override {
        if (!started_) return;  // the screen's cards and columns are not there yet
        Cubit* holder = cubit_.get();
        const auto& state = holder->state();
        const bool loading = state.status == ReportStatus::loading;
        const std::optional<Data>& data = state.data;

        workspace_->setTitle(trKey(texts_.titleKey), trKey(texts_.subtitleKey));
        updateActions(
            loading, data.has_value(), [holder] { holder->refresh(); },
            [this] {
                if (cubit_->state().data) exportRows(cubit_->state().data->rows);
            });

        filterBar_->setDateRange(state.filters.dateRange);
        supplierFilter_->setLabel(trKey("reports.common.suppliersFilterLabel"));
        supplierFilter_->setOptions(toSelectOptions(options()));
        supplierFilter_->setValue(state.filters.extraValue(kSupplierKey()));

        cards_->setCards(cardsFor(data));

        typename ReportDataTable<Row>::Options table;
        table.title = trKey(texts_.tableTitleKey);
        table.columns = columns();
        if (data) table.rows = data->rows;
        table.isLoading = loading;
        table.hasError = state.status == ReportStatus::error;
        table.errorMessage = state.errorMessage;
        table.onRetry = [holder] { holder->refresh(); };
        table_->searchField()->setHint(trKey(texts_.searchHintKey));
        table_->setOptions(std::move(table));

        pagination_->setVisible(data.has_value());
        if (data) {
            pagination_->setOptions({holder->page(), totalPages(data->total), static_cast<int>(data->total), 20,
                                     [holder](int page) { holder->changePage(page); }});
        }
    }

private:
    static QString kSupplierKey() { return QStringLiteral("supplierId"); }

    QCoro::Task<> exportRows(QList<Row> rows) {
        const ReportCsvLayout<Row>& layout = layout_;
        auto exporting = authorizeAndExport(layout.baseName, layout.headerKeys,
                                            [rows = std::move(rows), &layout] { return layout.rows(rows); });
        co_await exporting;
    }

    Texts texts_;
    const ReportCsvLayout<Row>& layout_;
    std::shared_ptr<Cubit> cubit_;
    std::shared_ptr<Repository> repository_;
    ReportWorkspace* workspace_ = nullptr;
    ReportFilterBar* filterBar_ = nullptr;
    ReportSelectFilter* supplierFilter_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    ReportDataTable<Row>* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
    bool started_ = false;
};

}  // namespace reports
