#include "features/sale_history/presentation/widgets/sale_refund_action.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/format/currency_formatter.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/sale_history/data/datasources/sale_refund.h"
#include "features/sale_history/presentation/widgets/sale_refund_dialog.h"

#include <QAbstractButton>
#include <QPointer>

#include <memory>

namespace SalesHistory {

namespace {

QString refusalText(const QString& message) {
    if (message == QLatin1String(SaleRefund::kAlreadyRefunded)) return trKey("sales.refund.alreadyRefunded");
    if (message == QLatin1String(SaleRefund::kNotRefundable)) return trKey("sales.refund.notRefundable");
    if (message == QLatin1String(SaleRefund::kTooMany) || message == QLatin1String(SaleRefund::kLineNotFound))
        return trKey("sales.refund.changed");
    return trKey("sales.refund.failed", {{QStringLiteral("error"), message}});
}

}  // namespace

QString refundRefusal(const SaleModel& sale) {
    switch (sale.status) {
    case SaleStatus::completed: return {};
    case SaleStatus::refunded: return trKey("sales.refund.alreadyRefunded");
    case SaleStatus::cancelled: break;
    }
    return trKey("sales.refund.notRefundable");
}

void configureRefundButton(QAbstractButton* button, const SaleModel& sale) {
    const QString refusal = refundRefusal(sale);
    button->setEnabled(refusal.isEmpty());
    button->setToolTip(refusal);
    button->setAccessibleDescription(refusal);
}

QWidget* refundRefusalLabel(const SaleModel& sale) {
    const QString refusal = refundRefusal(sale);
    if (refusal.isEmpty()) return nullptr;
    auto* label = new AppLabel(refusal, AppTextStyles::bodySmall());
    label->setObjectName(QStringLiteral("refundRefusal"));
    label->setColor(&AppThemeColors::onSurfaceVariant);
    label->setMaxLines(0);
    return label;
}

QCoro::Task<bool> confirmAndRefund(QWidget* dialogParent, QWidget* messageContext, SaleModel sale, RefundSale refund,
                                   std::function<void()> beforeWrite) {
    QPointer<QWidget> parent(dialogParent);
    QPointer<QWidget> context(messageContext);
    // Read as it is accepted: the dialog is gone once awaited.
    struct Choice {
        QList<SaleRefundPart> parts;
        bool whole = false;
        double amount = 0;
    };
    auto choice = std::make_shared<Choice>();
    auto* dialog = new SaleRefundDialog(sale, dialogParent);
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, choice] {
        *choice = Choice{dialog->parts(), dialog->refundsEverything(), dialog->refundAmount()};
    });
    auto chosen = awaitDialog(dialog);
    const int answer = co_await chosen;
    const QList<SaleRefundPart> parts = choice->parts;
    const bool whole = choice->whole;
    const double amount = choice->amount;
    if (!parent || answer != QDialog::Accepted || parts.isEmpty()) co_return false;
    auto password = showAdminPasswordDialog(parent);
    const bool unlocked = co_await password;
    if (!parent || !unlocked || !refund) co_return false;
    if (beforeWrite) beforeWrite();
    auto writing = refund(sale.saleId, parts);
    const ApiResult<bool> result = co_await writing;
    if (result.isFailure()) {
        if (context) AppSnackBar::showError(context, refusalText(result.error().message));
        co_return false;
    }
    if (context) {
        const QString& id = sale.saleId;
        AppSnackBar::showSuccess(context, whole || result.data()
                                              ? trKey("sales.refund.done", {{QStringLiteral("id"), id}})
                                              : trKey("sales.refund.partDone",
                                                      {{QStringLiteral("id"), id},
                                                       {QStringLiteral("amount"), CurrencyFormatter::format(amount)}}));
    }
    co_return true;
}

}  // namespace SalesHistory
