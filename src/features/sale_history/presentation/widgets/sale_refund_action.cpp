#include "features/sale_history/presentation/widgets/sale_refund_action.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/utils/currency_formatter.h"
#include "core/widgets/app_snack_bar.h"
#include "features/sale_history/data/datasource/sale_refund.h"

#include <QAbstractButton>
#include <QPointer>

namespace SalesHistory {

namespace {

QString refusalText(const QString& message) {
    if (message == QLatin1String(SaleRefund::kAlreadyRefunded)) return trKey("sales.refund.alreadyRefunded");
    if (message == QLatin1String(SaleRefund::kNotRefundable)) return trKey("sales.refund.notRefundable");
    return trKey("sales.refund.failed", {{QStringLiteral("error"), message}});
}

}  // namespace

void configureRefundButton(QAbstractButton* button, const SaleModel& sale) {
    const bool refundable = sale.status == SaleStatus::completed;
    button->setEnabled(refundable);
    button->setToolTip(refundable                               ? QString()
                       : sale.status == SaleStatus::refunded ? trKey("sales.refund.alreadyRefunded")
                                                              : trKey("sales.refund.notRefundable"));
}

QCoro::Task<bool> confirmAndRefund(QWidget* dialogParent, QWidget* messageContext, SaleModel sale, RefundSale refund,
                                   std::function<void()> beforeWrite) {
    QPointer<QWidget> parent(dialogParent);
    QPointer<QWidget> context(messageContext);
    AppConfirmDialog::Options options;
    options.title = trKey("sales.refund.action");
    options.message = trKey("sales.refund.confirm", {{QStringLiteral("id"), sale.saleId},
                                                     {QStringLiteral("total"), CurrencyFormatter::format(sale.totalAmount)}});
    options.confirmLabel = trKey("sales.refund.action");
    options.icon = QStringLiteral("undo");
    options.iconColor = AppTheme::colors().error;
    options.iconBackgroundColor = AppTheme::colors().errorContainer;
    auto confirmed = awaitDialog(new AppConfirmDialog(options, dialogParent));
    const int answer = co_await confirmed;
    if (!parent || answer != QDialog::Accepted) co_return false;
    auto password = showAdminPasswordDialog(parent);
    const bool unlocked = co_await password;
    if (!parent || !unlocked || !refund) co_return false;
    if (beforeWrite) beforeWrite();
    auto writing = refund(sale.saleId);
    const ApiResult<bool> result = co_await writing;
    if (result.isFailure()) {
        if (context) AppSnackBar::showError(context, refusalText(result.error().message));
        co_return false;
    }
    if (context) AppSnackBar::showSuccess(context, trKey("sales.refund.done", {{QStringLiteral("id"), sale.saleId}}));
    co_return true;
}

}  // namespace SalesHistory
