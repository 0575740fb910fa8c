#include "features/stock_adjustment_history/presentation/sections/history_header.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/documents/document_actions.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/page_header.h"
#include "features/stock_adjustment_history/presentation/cubit/stock_adjustment_history_cubit.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_documents.h"

#include <QPointer>
#include <QVBoxLayout>

namespace stock_adjustment_history {

HistoryHeader::HistoryHeader(std::shared_ptr<StockAdjustmentHistoryCubit> cubit, std::function<void()> onCreate,
                             QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    refresh_ = new SecondaryButton(
        trKey("stockAdjustments.refresh"), [this] { cubit_->loadAdjustments(); }, QStringLiteral("refresh"));
    refresh_->setToolTip(trKey("stockAdjustments.refreshTooltip"));
    export_ = new SecondaryButton(
        trKey("stockAdjustments.export"), [this] { Documents::popUnder(exportMenu_, export_); },
        QStringLiteral("file_download_outlined"));
    exportMenu_ = Documents::tableMenu(export_, [this](Documents::TableFormat format) { exportHistory(format); });
    export_->setToolTip(trKey("stockAdjustments.exportTooltip"));
    create_ = new PrimaryButton(
        trKey("stockAdjustments.createAdjustment"),
        [onCreate = std::move(onCreate)] {
            if (onCreate) onCreate();
        },
        QStringLiteral("add"));
    create_->setToolTip(trKey("stockAdjustments.createAdjustmentTooltip"));
    header_ = new PageHeader(trKey("stockAdjustments.pageTitle"), trKey("stockAdjustments.pageSubtitle"),
                             {refresh_, export_, create_}, nullptr, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(header_);
}

QCoro::Task<> HistoryHeader::exportHistory(Documents::TableFormat format) {
    QPointer<HistoryHeader> self(this);
    auto asked = showAdminPasswordDialog(this);
    const bool verified = co_await asked;
    if (!self || !verified) co_return;
    const StockAdjustmentHistoryState state = cubit_->state();
    const FilteredAdjustments shown = state.filteredAdjustments();
    std::vector<const AdjustmentModel*> adjustments;
    adjustments.reserve(shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) adjustments.push_back(&shown[i]);
    const QDate today = QDate::currentDate();
    const QString name = ReportExportService::rangeName(QStringLiteral("stock_adjustments"), today, today);
    auto exporting = Documents::exportTable(this, AdjustmentDocuments::historySheet(adjustments), name, format,
                                            QStringLiteral("Adjustment history export"));
    co_await exporting;
}

}  // namespace stock_adjustment_history
