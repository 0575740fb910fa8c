#include "features/sale_history/presentation/widgets/sale_refund_action.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/format/currency_formatter.h"
#include "core/localization/bidi_text.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/pos/data/models/sale_number.h"
#include "features/pos/presentation/documents/sale_receipt.h"
#include "features/sale_history/data/datasources/sale_refund.h"
#include "features/sale_history/presentation/dialogs/sale_refund_dialog.h"

#include <QAbstractButton>
#include <QCursor>
#include <QMenu>
#include <QPointer>

#include <memory>

namespace sale_history {

namespace {

QString refusalText(const ApiErrorModel& error) {
    if (const auto refusal = error.kind.as<SaleRefund::Refusal>()) {
        switch (*refusal) {
        case SaleRefund::Refusal::alreadyRefunded: return trKey("sales.refund.alreadyRefunded");
        case SaleRefund::Refusal::notRefundable: return trKey("sales.refund.notRefundable");
        case SaleRefund::Refusal::tooMany:
        case SaleRefund::Refusal::lineNotFound: return trKey("sales.refund.changed");
        case SaleRefund::Refusal::reasonRequired: return trKey("sales.refund.reasonMissing");
        case SaleRefund::Refusal::notFound:
        case SaleRefund::Refusal::nothingChosen: break;
        }
    }
    return trKey("sales.refund.failed", {{QStringLiteral("error"), error.message}});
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

QStringList creditNotesOf(const SaleModel& sale) {
    QStringList numbers;
    for (const SaleRefundNote& note : sale.refundNotes)
        if (!note.creditNote.isEmpty()) numbers << note.creditNote;
    return numbers;
}

QAbstractButton* makeCreditNoteButton(const SaleModel& sale) {
    if (creditNotesOf(sale).isEmpty()) return nullptr;
    auto* button = new TextActionButton(QStringLiteral("receipt_long"), trKey("sales.printCreditNote"),
                                        ThemeColor(&AppThemeColors::primary));
    button->setObjectName(QStringLiteral("creditNote"));
    return button;
}

namespace {

QCoro::Task<> printOneCreditNote(QPointer<QWidget> context, QString saleId, QString number) {
    auto printing = pos::printCreditNote(context ? context->window() : nullptr, saleId, number);
    const ReceiptPrinter::Result printed = co_await printing;
    if (context) ReceiptPrinter::announce(context, printed);
}

}  // namespace

void printCreditNotes(QWidget* anchor, QWidget* context, const SaleModel& sale) {
    const QStringList numbers = creditNotesOf(sale);
    if (numbers.isEmpty()) return;
    QPointer<QWidget> target(context);
    if (numbers.size() == 1) {
        printOneCreditNote(target, sale.saleId, numbers.first());
        return;
    }
    auto* menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("creditNotes"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString& number : numbers)
        QObject::connect(menu->addAction(number), &QAction::triggered, menu,
                         [target, saleId = sale.saleId, number] { printOneCreditNote(target, saleId, number); });
    menu->popup(anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QCursor::pos());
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
        QString reason;
    };
    auto choice = std::make_shared<Choice>();
    // The refund follows the kind of document the sale was sold with, not today's setting.
    auto issuing = pos::issuedTaxInvoiceOf(sale.saleId);
    const bool invoiced = !(co_await issuing).isEmpty();
    if (!parent) co_return false;
    auto* dialog = new SaleRefundDialog(sale, parent, invoiced);
    QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, choice] {
        *choice = Choice{dialog->parts(), dialog->refundsEverything(), dialog->refundAmount(), dialog->reason()};
    });
    auto chosen = awaitDialog(dialog);
    const int answer = co_await chosen;
    const QList<SaleRefundPart> parts = choice->parts;
    const bool whole = choice->whole;
    const double amount = choice->amount;
    const QString reason = choice->reason;
    if (!parent || answer != QDialog::Accepted || parts.isEmpty()) co_return false;
    auto password = showAdminPasswordDialog(parent);
    const bool unlocked = co_await password;
    if (!parent || !unlocked || !refund) co_return false;
    if (beforeWrite) beforeWrite();
    auto writing = refund(sale.saleId, parts, reason);
    const ApiResult<bool> result = co_await writing;
    if (result.isFailure()) {
        if (context) AppSnackBar::showError(context, refusalText(result.error()));
        co_return false;
    }
    if (context) {
        const QString id = BidiText::leftToRight(pos::saleNumber(sale.saleId, sale.number));
        AppSnackBar::showSuccess(context, whole || result.data()
                                              ? trKey("sales.refund.done", {{QStringLiteral("id"), id}})
                                              : trKey("sales.refund.partDone",
                                                      {{QStringLiteral("id"), id},
                                                       {QStringLiteral("amount"), CurrencyFormatter::format(amount)}}));
    }
    co_return true;
}

}  // namespace sale_history
