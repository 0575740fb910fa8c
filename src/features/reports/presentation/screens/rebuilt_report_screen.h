#pragma once

#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/state/cubit.h"
#include "core/widgets/app_button.h"
#include "features/reports/presentation/screens/report_page_parts.h"
#include "features/reports/presentation/widgets/report_screen_support.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QLayout>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <utility>

class SaleOriginFilters;

namespace reports {

class ReportSummaryCards;

// What the profit and sales screens share: the whole workspace is built again when the
// language changes, keeping what was typed in the search, over one page of the holder's
// rows. A screen builds its parts in build() and shows the state in render(); it calls
// start() at the end of its constructor. Owns its holder and closes it when it goes.
template <typename Holder, typename Row>
class RebuiltReportScreen : public QWidget {
public:
    using Table = ReportDataTable<Row>;

    ~RebuiltReportScreen() override { cubit_->close(); }

    Holder* cubit() const { return cubit_.get(); }
    ReportWorkspace* workspace() const { return workspace_; }
    ReportFilterBar* filterBar() const { return filterBar_; }
    // The till and shift filters, on the reports of sales that have them.
    SaleOriginFilters* originFilters() const { return origin_; }
    ReportSummaryCards* summaryCards() const { return cards_; }
    Table* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }
    AppButton* refreshButton() const { return refresh_; }
    AppButton* exportButton() const { return export_; }
    QMenu* exportMenu() const { return exportMenu_; }
    bool isExporting() const { return exporting_; }

protected:
    RebuiltReportScreen(std::shared_ptr<Holder> cubit, QWidget* parent) : QWidget(parent), cubit_(std::move(cubit)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }

    virtual void build() = 0;
    virtual void render() = 0;
    // The actions' labels and whether they can be used, for the state and what is running.
    virtual void updateActions() = 0;

    void start() {
        build();
        connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
        connect(&Localization::instance(), &Localization::localeChanged, this, [this] { build(); });
        CurrencyFormatter::onChange(this, [this] { build(); });
        DateTimeFormat::onChange(this, [this] { build(); });
        cubit_->load();
    }

    // The first step of build(): the previous workspace goes, what was typed in its search stays.
    void retireWorkspace() {
        if (!workspace_) return;
        searchText_ = table_->searchField()->text();
        layout()->removeWidget(workspace_);
        workspace_->hide();
        workspace_->deleteLater();
    }

    // The table of a build, loading until the first render, with the search typed before.
    void buildTable(const QString& title, const QString& searchHint) {
        typename Table::Options options;
        options.title = title;
        options.isLoading = true;
        table_ = reportSearchTable<Row>(cubit_.get(), searchHint, std::move(options));
        table_->searchField()->setText(searchText_);
        pagination_ = new ReportPaginationBar({});
    }

    // The last step of build().
    void mountWorkspace(ReportWorkspace::Options options) {
        options.filterBar = filterBar_;
        options.summaryCards = cards_;
        options.table = table_;
        options.pagination = pagination_;
        workspace_ = new ReportWorkspace(std::move(options), this);
        layout()->addWidget(workspace_);
        render();
    }

    // The refresh button and the export button with its menu, filled by addExportEntry.
    void buildRefreshAndExport() {
        refresh_ = new SecondaryButton(
            trKey("reports.workspace.refresh"), [this] { cubit_->refresh(); }, QStringLiteral("refresh"));
        export_ = new SecondaryButton(
            trKey("reports.sales.exportTooltip"),
            [this] { exportMenu_->popup(export_->mapToGlobal(QPoint(0, export_->height() + 4))); },
            QStringLiteral("download"));
        exportMenu_ = new QMenu(export_);
    }

    template <typename Run>
    void addExportEntry(const char* key, Run run) {
        QAction* action = exportMenu_->addAction(trKey(key));
        connect(action, &QAction::triggered, this, std::move(run));
    }

    // Refresh waits for the load; export needs data and one export at a time.
    void showRefreshAndExport() {
        const auto& state = cubit_->state();
        refresh_->setEnabled(state.status != ReportStatus::loading);
        export_->setLabel(exporting_ ? trKey("reports.workspace.exporting") : trKey("reports.sales.exportTooltip"));
        export_->setEnabled(state.data.has_value() && !exporting_);
    }

    // The end of an export while the screen is still there: its actions back, a failure shown.
    void endExport(const QString& failure) {
        exporting_ = false;
        updateActions();
        showReportExportFailure(this, failure);
    }

    std::shared_ptr<Holder> cubit_;
    QPointer<ReportWorkspace> workspace_;
    ReportFilterBar* filterBar_ = nullptr;
    SaleOriginFilters* origin_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    Table* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
    AppButton* refresh_ = nullptr;
    AppButton* export_ = nullptr;
    QMenu* exportMenu_ = nullptr;
    bool exporting_ = false;

private:
    QString searchText_;
};

}  // namespace reports
