#include "features/stock_receipts/presentation/sections/stock_entry_details.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/documents/document_actions.h"
#include "core/localization/localization.h"
#include "core/navigation/label_requests.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/stock_receipts/presentation/cubit/stock_entry_cubit.h"
#include "features/stock_receipts/presentation/sections/receiving_note.h"
#include "features/stock_receipts/presentation/sections/stock_entry_detail_content.h"

#include <QPointer>

#include <algorithm>

namespace {

DetailContent contentFor(const StockEntryModel& entry) {
    DetailContent content;
    content.icon = QStringLiteral("receipt_long");
    content.entityLabel = trKey("stockReceipts.detailsPanelTitle");
    content.title = entry.shownNumber();
    content.headerChips = StockEntryDetailContent::headerChips(entry);
    content.sections = StockEntryDetailContent::sections(entry);
    return content;
}

// A label for every unit received of each line's product.
QList<LabelRequest> labelsOf(const StockEntryModel& entry) {
    QList<LabelRequest> requests;
    for (const StockEntryLineModel& line : entry.lines)
        if (line.product.productId && line.quantity > 0)
            requests.append({*line.product.productId, int(std::min<qint64>(line.quantity, 999))});
    return requests;
}

AppButton* newLabelsButton() {
    if (!LabelRequests::available()) return nullptr;
    return new SecondaryButton(trKey("labels.forReceipt"), {}, QStringLiteral("label"));
}

QCoro::Task<> deliverNote(QWidget* context, StockEntryModel entry, Documents::PaperChoice choice) {
    auto delivering =
        Documents::deliver(context, StockReceiptDocuments::receivingNote(entry), StockReceiptDocuments::fileName(entry),
                           choice, QStringLiteral("Receiving note"));
    co_await delivering;
}

}  // namespace

StockEntryDetailsPanel::StockEntryDetailsPanel(const StockEntryModel& entry, std::shared_ptr<StockEntryCubit> cubit,
                                               std::function<void()> onEdit, QWidget* parent)
    : StockEntryDetailsPanel(entry, std::move(cubit), std::move(onEdit), parent, Buttons{}) {}

StockEntryDetailsPanel::StockEntryDetailsPanel(const StockEntryModel& entry, std::shared_ptr<StockEntryCubit> cubit,
                                               std::function<void()> onEdit, QWidget* parent, Buttons buttons)
    : DesktopDetailPanel(
          [&] {
              DetailContent content = contentFor(entry);
              buttons.edit = new SecondaryButton(trKey("common.edit"), {}, QStringLiteral("edit"));
              buttons.print = new SecondaryButton(trKey("stockReceipts.print"), {}, QStringLiteral("print"));
              buttons.remove = new SecondaryButton(trKey("common.delete"), {}, QStringLiteral("delete_outline"));
              buttons.labels = newLabelsButton();
              content.footerActions << buttons.edit << buttons.print;
              if (buttons.labels) content.footerActions << buttons.labels;
              content.footerActions << buttons.remove;
              return content;
          }(),
          [c = cubit] { c->clearSelection(); }, StockEntryDetailContent::semanticLabel(entry), parent),
      StockEntryActions(buttons),
      id_(entry.id),
      entry_(entry),
      cubit_(std::move(cubit)) {
    edit_->setOnPressed(std::move(onEdit));
    if (labels_) labels_->setOnPressed([this] { LabelRequests::open(this, labelsOf(entry_)); });
    printMenu_ = Documents::paperMenu(print_, [this](Documents::PaperChoice choice) { printNote(choice); });
    print_->setOnPressed([this] { Documents::popUnder(printMenu_, print_); });
    delete_->setOnPressed([this] { confirmDelete(); });
}

QCoro::Task<> StockEntryDetailsPanel::printNote(Documents::PaperChoice choice) {
    auto delivering = deliverNote(this, entry_, choice);
    co_await delivering;
}

QCoro::Task<> StockEntryDetailsPanel::confirmDelete() {
    QPointer<StockEntryDetailsPanel> self(this);
    bool confirmed = false;
    auto asked = showDeleteConfirmation(
        this, id_, [&confirmed] { confirmed = true; }, trKey("stockReceipts.deleteReceiptTitle"));
    co_await asked;
    if (!self || !confirmed) co_return;
    auto authorized = authorizeAndDelete();
    co_await authorized;
}

QCoro::Task<> StockEntryDetailsPanel::authorizeAndDelete() {
    QPointer<StockEntryDetailsPanel> self(this);
    auto cubit = cubit_;
    const QString id = id_;
    auto password = showAdminPasswordDialog(window());
    const bool granted = co_await password;
    if (!self || !granted) co_return;
    cubit->deleteEntry(id);
    cubit->clearSelection();
}

StockEntryDetailsDialog::StockEntryDetailsDialog(const StockEntryModel& entry, std::function<void()> onEdit,
                                                 std::function<void()> onDelete, QWidget* parent)
    : StockEntryDetailsDialog(entry, std::move(onEdit), std::move(onDelete), parent, Buttons{}) {}

StockEntryDetailsDialog::StockEntryDetailsDialog(const StockEntryModel& entry, std::function<void()> onEdit,
                                                 std::function<void()> onDelete, QWidget* parent, Buttons buttons)
    : DesktopDetailDialog(
          [&] {
              DetailContent content = contentFor(entry);
              buttons.edit = new SecondaryButton(trKey("common.edit"), {}, QStringLiteral("edit"));
              buttons.print = new SecondaryButton(trKey("stockReceipts.print"), {}, QStringLiteral("print"));
              buttons.remove = new SecondaryButton(trKey("common.delete"), {}, QStringLiteral("delete_outline"));
              buttons.close = new PrimaryButton(trKey("common.close"));
              buttons.labels = newLabelsButton();
              content.footerActions << buttons.edit << buttons.print;
              if (buttons.labels) content.footerActions << buttons.labels;
              content.footerActions << buttons.remove << buttons.close;
              return content;
          }(),
          StockEntryDetailContent::semanticLabel(entry), parent),
      StockEntryActions(buttons),
      entry_(entry) {
    printMenu_ = Documents::paperMenu(print_, [this](Documents::PaperChoice choice) { printNote(choice); });
    print_->setOnPressed([this] { Documents::popUnder(printMenu_, print_); });
    if (labels_) {
        // The labels' dialog takes the window once this one has left it.
        labels_->setOnPressed([this] {
            QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
            const QList<LabelRequest> requests = labelsOf(entry_);
            accept();
            LabelRequests::open(window, requests);
        });
    }
    edit_->setOnPressed([this, onEdit = std::move(onEdit)] {
        accept();
        if (onEdit) onEdit();
    });
    delete_->setOnPressed([this, onDelete = std::move(onDelete)] {
        accept();
        if (onDelete) onDelete();
    });
    buttons.close->setOnPressed([this] { reject(); });
}

QCoro::Task<> StockEntryDetailsDialog::printNote(Documents::PaperChoice choice) {
    auto delivering = deliverNote(this, entry_, choice);
    co_await delivering;
}

QCoro::Task<> StockEntryDetailsDialog::show(QWidget* context, StockEntryModel entry, std::function<void()> onEdit,
                                            std::function<void()> onDelete) {
    auto* dialog = new StockEntryDetailsDialog(entry, std::move(onEdit), std::move(onDelete),
                                               context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    co_await done;
}
