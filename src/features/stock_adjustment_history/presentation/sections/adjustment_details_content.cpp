#include "features/stock_adjustment_history/presentation/sections/adjustment_details_content.h"

#include "core/components/desktop_detail_dialog.h"
#include "core/documents/document_actions.h"
#include "core/localization/localization.h"
#include "core/localization/user_names.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_documents.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_products_table.h"
#include "features/stock_adjustment_history/presentation/sections/adjustment_summary_card.h"
#include "features/stock_adjustment_history/presentation/tables/status_chip.h"
#include "features/stock_adjustment_history/presentation/widgets/history_format.h"

#include <QPointer>

namespace stock_adjustment_history::AdjustmentDetailsContent {

namespace {

// long enough to read a sentence
constexpr int kSnackMs = 4000;

QWidget* actionButton(const QString& text, const QString& icon, bool raised, std::function<void()> onPressed) {
    auto action = [onPressed = std::move(onPressed)] {
        if (onPressed) onPressed();
    };
    if (raised) {
        auto* button = new PrimaryButton(text, std::move(action), icon);
        if (icon.isEmpty()) button->setMinimumWidth(button->fontMetrics().horizontalAdvance(text) + 48);
        return button;
    }
    return new SecondaryButton(text, std::move(action), icon);
}

}  // namespace

QList<QWidget*> headerChips(const AdjustmentModel& a) {
    return {new StatusChip(a.status, false),
            new DetailHeaderChip(QStringLiteral("event_outlined"), formatAdjustmentTime(a.createdAt)),
            new DetailHeaderChip(reasonIcon(a.reason.value_or(AdjustmentReason::other)), reasonLabel(a)),
            new DetailHeaderChip(QStringLiteral("person_outline"), UserNames::shown(a.createdBy))};
}

QList<QWidget*> sections(const AdjustmentModel& a) {
    auto* products = new DesktopDetailCard(
        QStringLiteral("inventory_2_outlined"),
        trKey("stockAdjustments.adjustedProducts", {{QStringLiteral("count"), formatWhole(a.productCount())}}),
        {new AdjustmentProductsTable(a.products, 4)});
    auto* summary =
        new DesktopDetailCard(QStringLiteral("receipt_long_outlined"), trKey("stockAdjustments.summaryTitle"),
                              {new AdjustmentSummaryCard(a.summary())});
    return {products, summary};
}

QList<QWidget*> footerActions(const AdjustmentModel& a, std::function<void()> onContinueEditing,
                              std::function<void()> onExportPdf, std::function<void()> onPrint) {
    QList<QWidget*> actions{
        actionButton(trKey("stockAdjustments.print"), QStringLiteral("print_outlined"), false, std::move(onPrint)),
        actionButton(trKey("stockAdjustments.exportPdf"), QStringLiteral("picture_as_pdf_outlined"), false,
                     std::move(onExportPdf))};
    if (a.status == AdjustmentStatus::draft)
        actions << actionButton(trKey("stockAdjustments.continueEditing"), QString(), true,
                                std::move(onContinueEditing));
    return actions;
}

void snack(QWidget* context, const QString& message) { AppSnackBar::showSuccess(context, message, kSnackMs); }

DetailContent build(const AdjustmentModel& a, QWidget* context, ContinueEditing onContinueEditing) {
    QPointer<QWidget> where(context);
    DetailContent content;
    content.icon = QStringLiteral("fact_check_outlined");
    content.entityLabel = trKey("stockAdjustments.detailsTitle");
    content.title = a.shownNumber();
    content.headerChips = headerChips(a);
    content.sections = sections(a);
    const auto paper = [where, a](Documents::PaperChoice choice) {
        return [where, a, choice] {
            if (!where) return;
            Documents::deliver(where, AdjustmentDocuments::printable(a), AdjustmentDocuments::fileName(a), choice,
                               QStringLiteral("Adjustment document"));
        };
    };
    std::function<void()> continueEditing;
    if (onContinueEditing) continueEditing = [onContinueEditing, id = a.id] { onContinueEditing(id); };
    content.footerActions = footerActions(a, std::move(continueEditing), paper(Documents::PaperChoice::pdf),
                                          paper(Documents::PaperChoice::print));
    return content;
}

}  // namespace stock_adjustment_history::AdjustmentDetailsContent
