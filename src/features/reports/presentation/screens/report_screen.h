#pragma once

#include "core/widgets/app_button.h"
#include "features/reports/data/models/report_option.h"
#include "features/reports/presentation/cubit/report_status.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace reports {

class ReportBreadcrumb;

// What the six password-guarded report screens share: the refresh and export actions,
// the exporting flag and the export itself. A screen renders its whole workspace from the
// holder's state in render(); the base calls it whenever the flag, language or theme changes.
class ReportScreen : public QWidget {
    Q_OBJECT
public:
    bool isExporting() const { return exporting_; }
    AppButton* refreshButton() const { return refresh_; }
    AppButton* exportButton() const { return export_; }

protected:
    // name: the class name written in the debug log; refreshKey: the refresh button's label.
    ReportScreen(QString name, QString refreshKey, QWidget* parent = nullptr);

    virtual void render() = 0;

    // Enables refresh while nothing loads and export while there are data and no export runs.
    void updateActions(bool loading, bool hasData, std::function<void()> onRefresh, std::function<void()> onExport);
    // The same from a holder's state: refresh reloads it, export writes its rows through
    // the CSV layout once the password is given.
    template <typename Holder, typename Layout>
    void updateActionsFor(Holder* holder, const Layout* layout) {
        const auto& state = holder->state();
        updateActions(
            state.status == ReportStatus::loading, state.data.has_value(), [holder] { holder->refresh(); },
            [this, holder, layout] {
                if (holder->state().data) exportRows(layout, holder->state().data->rows);
            });
    }
    template <typename Layout, typename Rows>
    QCoro::Task<> exportRows(const Layout* layout, Rows rows) {
        auto exporting = authorizeAndExport(layout->baseName, layout->headerKeys,
                                            [rows = std::move(rows), layout] { return layout->rows(rows); });
        co_await exporting;
    }

    // Asks for the administrator password at every export; only a right answer writes.
    // The rows are turned into texts after the password, headers in the language of that moment.
    QCoro::Task<> authorizeAndExport(QString baseName, QStringList headerKeys,
                                     std::function<QList<QStringList>()> rows);
    QCoro::Task<> exportCsv(QString baseName, QStringList headerKeys, std::function<QList<QStringList>()> rows);

    // Fills the screen with a workspace of these parts, with the refresh and export actions.
    ReportWorkspace* mountWorkspace(ReportWorkspace::Options options);

    // The breadcrumb of the page, relabelled whenever the language changes.
    ReportBreadcrumb* makeBreadcrumb(QString labelKey);

    // Loads the filter's option list once per mounting and renders with it; an answer after
    // the screen is gone is dropped, and a list that could not be read is logged (its filter
    // then offers only "all"). `operation` names the call in the log.
    QCoro::Task<> loadOptions(QFuture<ReportOptions> fetching, QString operation);
    const ReportOptions& options() const { return options_; }
    const QString& logName() const { return name_; }

private:
    void setExporting(bool exporting);

    QString name_;
    QString refreshKey_;
    QString breadcrumbKey_;
    ReportBreadcrumb* breadcrumb_ = nullptr;
    AppButton* refresh_;
    AppButton* export_;
    bool exporting_ = false;
    ReportOptions options_;
};

}  // namespace reports
