#pragma once

#include "core/documents/document_actions.h"
#include "core/widgets/app_button.h"
#include "features/reports/data/models/report_option.h"
#include "features/reports/presentation/cubit/report_paging_cubit.h"
#include "features/reports/presentation/cubit/report_status.h"
#include "features/reports/presentation/screens/report_csv_layouts.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QMenu;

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
    // The export button's menu: CSV or a workbook of the whole report as filtered.
    QMenu* exportMenu() const { return exportMenu_; }

protected:
    // name: the class name written in the debug log; refreshKey: the refresh button's label.
    ReportScreen(QString name, QString refreshKey, QWidget* parent = nullptr);

    virtual void render() = 0;

    // Enables refresh while nothing loads and export while there are data and no export runs.
    void updateActions(bool loading, bool hasData, std::function<void()> onRefresh,
                       std::function<void(Documents::TableFormat)> onExport);
    // The same from a holder's state: refresh reloads it; export writes every row the
    // holder's filters keep (not only the page on screen) through the report's layout, as
    // CSV or a workbook, once the password is given.
    template <typename Holder, typename Row>
    void updateActionsFor(Holder* holder, const ReportCsvLayout<Row>* layout) {
        const auto& state = holder->state();
        updateActions(
            state.status == ReportStatus::loading, state.data.has_value(), [holder] { holder->refresh(); },
            [this, holder, layout](Documents::TableFormat format) {
                if (!holder->state().data) return;
                authorizeAndExport(format, [holder, layout] {
                    const ReportRowStream<Row> rows = holder->everyRow();
                    return ExportTexts{
                        layout->baseName, layout->headerKeys, layout->kinds, layout->sheetKey,
                        [rows, layout](std::function<void(const QStringList&)> onTexts) {
                            return rows([layout, onTexts](const Row& row) { onTexts(layout->row(row)); });
                        }};
                });
            });
    }

    // What an export writes, made after the password was given: the file's base name, the
    // header keys (translated then), the workbook's column kinds and sheet name key, and
    // the rows as texts, each handed to onTexts off the window's thread.
    struct ExportTexts {
        QString baseName;
        QStringList headerKeys;
        std::vector<ColumnKind> kinds;
        QString sheetKey;
        std::function<QFuture<void>(std::function<void(const QStringList&)> onTexts)> rows;
    };
    // Asks for the administrator password at every export; only a right answer writes.
    QCoro::Task<> authorizeAndExport(Documents::TableFormat format, std::function<ExportTexts()> prepare);
    QCoro::Task<> exportTexts(Documents::TableFormat format, ExportTexts texts);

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
    QMenu* exportMenu_ = nullptr;
    std::function<void(Documents::TableFormat)> onExport_;
    bool exporting_ = false;
    ReportOptions options_;
};

}  // namespace reports
