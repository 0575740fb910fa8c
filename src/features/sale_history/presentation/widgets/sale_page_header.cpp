#include "features/sale_history/presentation/widgets/sale_page_header.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/page_header.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"

#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace sale_history {

SalePageHeader::SalePageHeader(std::shared_ptr<SalesHistoryCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    export_ = new SecondaryButton(
        trKey("sales.export"), [this] { exportMenu_->popup(export_->mapToGlobal(QPoint(0, export_->height() + 4))); },
        QStringLiteral("upload"));
    exportMenu_ = new QMenu(export_);
    connect(exportMenu_->addAction(trKey("documents.asCsv")), &QAction::triggered, this,
            [this] { exportSales(SalesExportFormat::csv); });
    connect(exportMenu_->addAction(trKey("documents.asExcel")), &QAction::triggered, this,
            [this] { exportSales(SalesExportFormat::excel); });
    connect(exportMenu_->addAction(trKey("documents.asPdf")), &QAction::triggered, this,
            [this] { exportSales(SalesExportFormat::pdf); });
    refresh_ = new PrimaryButton(
        trKey("sales.refresh"), [this] { cubit_->refresh(); }, QStringLiteral("refresh"));
    header_ = new PageHeader(trKey("sales.pageTitle"), trKey("sales.pageSubtitle"), {export_, refresh_}, nullptr, this);
    layout->addWidget(header_);
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { updateExport(); });
    updateExport();
}

bool SalePageHeader::countPending() const {
    const auto* loaded = std::get_if<SalesHistoryLoaded>(&cubit_->state());
    return loaded && loaded->figuresPending;
}

// An export says how many sales it writes: not before they are counted.
void SalePageHeader::updateExport() { export_->setEnabled(!exporting_ && !countPending()); }

QCoro::Task<> SalePageHeader::exportSales(SalesExportFormat format) {
    QPointer<SalePageHeader> self(this);
    if (exporting_) co_return;
    auto asked = showAdminPasswordDialog(window());
    const bool unlocked = co_await asked;
    if (!self || !unlocked) co_return;
    const std::optional<SalesPageQuery> query = cubit_->exportQuery();
    const auto* loaded = std::get_if<SalesHistoryLoaded>(&cubit_->state());
    if (!query || !loaded || loaded->figuresPending) co_return;
    exporting_ = true;
    export_->setEnabled(false);
    QString failure;
    try {
        auto exporting = SalesExport::run(this, cubit_->datasource(), *query, loaded->totalSales, format,
                                          cubit_->exportDays(), batchSize_, loaded->summary);
        co_await exporting;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) DebugLogger::log(QStringLiteral("Sales history export failed: ") + failure);
    if (!self) co_return;
    exporting_ = false;
    updateExport();
    if (!failure.isEmpty()) {
        AppSnackBar::showError(this, trKey("documents.exportFailed", {{QStringLiteral("error"), failure}}), 4000);
    }
}

}  // namespace sale_history
