#include "features/sale_history/presentation/widgets/sale_details_dialog.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/sale_history/presentation/widgets/details/sale_details_panel.h"
#include "features/sale_history/presentation/widgets/sale_detail_content.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

namespace SalesHistory {

namespace {

DetailContent dialogContent(const SaleModel& sale) {
    DetailContent content;
    content.icon = QStringLiteral("receipt_long");
    content.entityLabel = trKey("sales.detailsTitle");
    content.title = sale.saleId;
    content.headerChips = SaleDetailContent::headerChips(sale);
    content.sections = SaleDetailContent::sections(sale);
    auto* print = new TextActionButton(QStringLiteral("print"), trKey("sales.printReceipt"),
                                       ThemeColor(&AppThemeColors::primary));
    print->setObjectName(QStringLiteral("print"));
    auto* remove = new TextActionButton(QStringLiteral("delete_outline"), trKey("sales.deleteSale"),
                                        ThemeColor(&AppThemeColors::error));
    remove->setObjectName(QStringLiteral("delete"));
    content.footerActions << print << remove << new PrimaryButton(QStringLiteral("Close"), [] {}, QString());
    return content;
}

}  // namespace

SaleDetailsDialog::SaleDetailsDialog(const SaleModel& sale, QWidget* parent)
    : DesktopDetailDialog(dialogContent(sale), QStringLiteral("Sale details for ") + sale.saleId, parent),
      saleId_(sale.saleId), messageContext_(parent) {
    print_ = findChild<QAbstractButton*>(QStringLiteral("print"));
    delete_ = findChild<QAbstractButton*>(QStringLiteral("delete"));
    auto* close = findChild<PrimaryButton*>();
    close_ = close;
    close->setOnPressed([this] { reject(); });
    connect(print_, &QAbstractButton::clicked, this, [this] {
        showPrintReceiptComingSoon(messageContext_ ? messageContext_.data() : this);
    });
    connect(delete_, &QAbstractButton::clicked, this, [this] { deleteSale(); });
}

QCoro::Task<> SaleDetailsDialog::show(QWidget* context, SaleModel sale) {
    auto* dialog = new SaleDetailsDialog(sale, context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    co_await done;
}

QCoro::Task<> SaleDetailsDialog::deleteSale() {
    QPointer<SaleDetailsDialog> self(this);
    QPointer<QWidget> context = messageContext_;
    auto password = showAdminPasswordDialog(this);
    const bool unlocked = co_await password;
    if (!self || !unlocked || !isVisible()) co_return;
    reject();
    if (context) AppSnackBar::showSuccess(context, trKey("sales.deleteSaleComingSoon"), 2000);
}

}  // namespace SalesHistory
