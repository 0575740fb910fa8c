#include "features/sale_history/presentation/widgets/sale_page_header.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/page_header.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"

#include <QPointer>
#include <QVBoxLayout>

namespace SalesHistory {

SalePageHeader::SalePageHeader(std::shared_ptr<SalesHistoryCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    export_ = new SecondaryButton(trKey("sales.export"), [this] { exportSales(); }, QStringLiteral("upload"));
    refresh_ = new PrimaryButton(trKey("sales.refresh"), [this] { cubit_->refresh(); }, QStringLiteral("refresh"));
    header_ = new PageHeader(trKey("sales.pageTitle"), trKey("sales.pageSubtitle"), {export_, refresh_}, nullptr, this);
    layout->addWidget(header_);
}

QCoro::Task<> SalePageHeader::exportSales() {
    QPointer<SalePageHeader> self(this);
    auto asked = showAdminPasswordDialog(window());
    const bool unlocked = co_await asked;
    if (!self || !unlocked) co_return;
    AppSnackBar::showSuccess(this, trKey("sales.exportComingSoon"), 2000);
}

}  // namespace SalesHistory
