#pragma once

#include "core/localization/localization.h"
#include "core/state/cubit.h"
#include "features/reports/presentation/cubit/report_status.h"
#include "features/reports/presentation/screens/paged_report_screen.h"
#include "features/reports/presentation/screens/report_cells.h"
#include "features/reports/presentation/screens/report_csv_layouts.h"
#include "features/reports/presentation/screens/report_page_parts.h"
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
template <typename Cubit, typename Datasource, typename Row, typename Data>
class SupplierFilteredReportScreen : public PagedReportScreen<Cubit, Row> {
    using Base = PagedReportScreen<Cubit, Row>;

public:
    const ReportOptions& supplierOptions() const { return this->options(); }
    ReportSelectFilter* supplierFilter() const { return supplierFilter_; }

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
                                 std::shared_ptr<Datasource> datasource, QWidget* parent)
        : Base(texts.logName, QStringLiteral("reports.workspace.refresh"), std::move(cubit), parent),
          texts_(std::move(texts)),
          layout_(layout),
          datasource_(std::move(datasource)) {
        Cubit* holder = cubit_.get();

        supplierFilter_ = new ReportSelectFilter(
            trKey("reports.common.suppliersFilterLabel"), std::nullopt, {},
            [holder](std::optional<QString> value) { holder->updateExtraFilter(kSupplierKey(), std::move(value)); });
        filterBar_ = reportPeriodFilterBar(holder, {supplierFilter_});
        cards_ = new ReportSummaryCards;
        table_ = reportSearchTable<Row>(holder, trKey(texts_.searchHintKey));
        pagination_ = new ReportPaginationBar({});

        ReportWorkspace::Options options;
        options.title = trKey(texts_.titleKey);
        options.subtitle = trKey(texts_.subtitleKey);
        options.breadcrumb = this->makeBreadcrumb(texts_.titleKey);
        this->mountPage(std::move(options));
    }

    // Renders, loads the report and the supplier list; the last step of a screen's constructor.
    void start() {
        started_ = true;
        QObject::connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
        render();
        cubit_->load();
        this->loadOptions(datasource_->fetchSupplierOptions(), QStringLiteral("fetchSupplierOptions"));
    }

    virtual std::vector<ReportSummaryCardData> cardsFor(const std::optional<Data>& data) const = 0;
    virtual std::vector<ReportTableColumn<Row>> columns() const = 0;

    void render() override {
        if (!started_) return;  // the screen's cards and columns are not there yet
        Cubit* holder = cubit_.get();
        const auto& state = holder->state();
        const std::optional<Data>& data = state.data;

        workspace_->setTitle(trKey(texts_.titleKey), trKey(texts_.subtitleKey));
        this->updateActionsFor(holder, &layout_);

        filterBar_->setDateRange(state.filters.dateRange);
        supplierFilter_->setLabel(trKey("reports.common.suppliersFilterLabel"));
        supplierFilter_->setOptions(toSelectOptions(this->options()));
        supplierFilter_->setValue(state.filters.extraValue(kSupplierKey()));

        cards_->setCards(cardsFor(data));

        typename ReportDataTable<Row>::Options table;
        table.title = trKey(texts_.tableTitleKey);
        table.columns = columns();
        table_->searchField()->setHint(trKey(texts_.searchHintKey));
        showReportPage(holder, table_, std::move(table), pagination_);
    }

private:
    using Base::cards_;
    using Base::cubit_;
    using Base::filterBar_;
    using Base::pagination_;
    using Base::table_;
    using Base::workspace_;

    static QString kSupplierKey() { return QStringLiteral("supplierId"); }

    Texts texts_;
    const ReportCsvLayout<Row>& layout_;
    std::shared_ptr<Datasource> datasource_;
    ReportSelectFilter* supplierFilter_ = nullptr;
    bool started_ = false;
};

}  // namespace reports
