#pragma once

#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/state/cubit.h"
#include "features/reports/presentation/screens/report_page_parts.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <utility>

class AppButton;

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
    ReportSummaryCards* summaryCards() const { return cards_; }
    Table* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }
    AppButton* refreshButton() const { return refresh_; }
    AppButton* exportButton() const { return export_; }
    bool isExporting() const { return exporting_; }

protected:
    RebuiltReportScreen(std::shared_ptr<Holder> cubit, QWidget* parent) : QWidget(parent), cubit_(std::move(cubit)) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }

    virtual void build() = 0;
    virtual void render() = 0;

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

    std::shared_ptr<Holder> cubit_;
    QPointer<ReportWorkspace> workspace_;
    ReportFilterBar* filterBar_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    Table* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
    AppButton* refresh_ = nullptr;
    AppButton* export_ = nullptr;
    bool exporting_ = false;

private:
    QString searchText_;
};

}  // namespace reports
