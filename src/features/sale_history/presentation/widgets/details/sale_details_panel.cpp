#include "features/sale_history/presentation/widgets/details/sale_details_panel.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/sale_history/presentation/widgets/sale_detail_content.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QPointer>

namespace SalesHistory {

namespace {

DetailContent panelContent(const SaleModel& sale, QAbstractButton* print, QAbstractButton* remove) {
    DetailContent content;
    content.icon = QStringLiteral("receipt_long");
    content.entityLabel = trKey("sales.detailsTitle");
    content.title = sale.saleId;
    content.headerChips = SaleDetailContent::headerChips(sale);
    content.sections = SaleDetailContent::sections(sale);
    content.footerActions << print << remove;
    return content;
}

}  // namespace

void showPrintReceiptComingSoon(QWidget* context) {
    AppSnackBar::showSuccess(context, trKey("sales.printReceiptComingSoon"), 2000);
}

SaleDetailsPanel::SaleDetailsPanel(const SaleModel& sale, std::function<void()> onClose, QWidget* parent)
    : DesktopDetailPanel(
          panelContent(sale,
                       new SecondaryButton(trKey("sales.printReceipt"), {}, QStringLiteral("print")),
                       new TextActionButton(QStringLiteral("delete_outline"), trKey("sales.deleteSale"),
                                            ThemeColor(&AppThemeColors::error))),
          std::move(onClose), QStringLiteral("Sale details for ") + sale.saleId, parent),
      saleId_(sale.saleId) {
    print_ = findChild<SecondaryButton*>();
    delete_ = findChild<TextActionButton*>();
    static_cast<TextActionButton*>(delete_)->setBorderColor(ThemeColor(&AppThemeColors::errorContainer));
    static_cast<SecondaryButton*>(print_)->setOnPressed([this] { showPrintReceiptComingSoon(this); });
    connect(delete_, &QAbstractButton::clicked, this, [this] { deleteSale(); });
}

QCoro::Task<> SaleDetailsPanel::deleteSale() {
    QPointer<SaleDetailsPanel> self(this);
    AppConfirmDialog::Options options;
    options.title = trKey("sales.deleteSale");
    options.message = trKey("sales.deleteSaleConfirm");
    options.confirmLabel = trKey("sales.deleteSale");
    options.icon = QStringLiteral("delete_outline");
    options.iconColor = AppTheme::colors().error;
    options.iconBackgroundColor = AppTheme::colors().errorContainer;
    auto confirmed = awaitDialog(new AppConfirmDialog(options, window()));
    const int answer = co_await confirmed;
    if (!self || answer != QDialog::Accepted) co_return;
    auto password = showAdminPasswordDialog(window());
    const bool unlocked = co_await password;
    if (!self || !unlocked) co_return;
    AppSnackBar::showSuccess(this, trKey("sales.deleteSaleComingSoon"), 2000);
}

}  // namespace SalesHistory
