#pragma once

#include "features/reports/presentation/screens/report_page_parts.h"
#include "features/reports/presentation/screens/report_screen.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <memory>
#include <utility>

namespace reports {

class ReportSummaryCards;

// A password-guarded report over one page of a paging holder's rows: the filter bar, the
// summary cards, the searchable table and the pager that every such report has. Owns its
// holder and closes it when it goes.
template <typename Holder, typename Row>
class PagedReportScreen : public ReportScreen {
public:
    ~PagedReportScreen() override { cubit_->close(); }

    Holder* cubit() const { return cubit_.get(); }
    ReportWorkspace* workspace() const { return workspace_; }
    ReportFilterBar* filterBar() const { return filterBar_; }
    ReportSummaryCards* summaryCards() const { return cards_; }
    ReportDataTable<Row>* table() const { return table_; }
    ReportPaginationBar* pagination() const { return pagination_; }

protected:
    // name: the object name and the class name written in the debug log.
    PagedReportScreen(QString name, QString refreshKey, std::shared_ptr<Holder> cubit, QWidget* parent)
        : ReportScreen(name, std::move(refreshKey), parent), cubit_(std::move(cubit)) {
        setObjectName(name);
    }

    // Mounts the workspace around the page's parts, once they are built.
    void mountPage(ReportWorkspace::Options options) {
        options.filterBar = filterBar_;
        options.summaryCards = cards_;
        options.table = table_;
        options.pagination = pagination_;
        workspace_ = mountWorkspace(std::move(options));
    }

    std::shared_ptr<Holder> cubit_;
    ReportWorkspace* workspace_ = nullptr;
    ReportFilterBar* filterBar_ = nullptr;
    ReportSummaryCards* cards_ = nullptr;
    ReportDataTable<Row>* table_ = nullptr;
    ReportPaginationBar* pagination_ = nullptr;
};

}  // namespace reports
