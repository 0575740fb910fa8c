#include "features/suppliers/presentation/widgets/supplier_detail_content.h"

#include "core/dialogs/dialog_utils.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/navigation/supplier_sections.h"
#include "core/widgets/app_button.h"
#include "features/product/presentation/widgets/product_notes_card.h"

#include <QLocale>
#include <QPointer>
#include <QPushButton>

namespace {

QWidget* editButton(std::function<void()> onPressed) {
    return new SecondaryButton(trKey("suppliers.editTooltip"), std::move(onPressed), QStringLiteral("edit"));
}

DetailContent contentFor(const SupplierModel& supplier) {
    DetailContent content;
    content.icon = QStringLiteral("storefront");
    content.entityLabel = trKey("suppliers.navLabel");
    content.title = supplier.companyName;
    content.headerChips = SupplierDetailContent::headerChips(supplier);
    content.sections = SupplierDetailContent::sections(supplier);
    return content;
}

}  // namespace

QList<QWidget*> SupplierDetailContent::headerChips(const SupplierModel& supplier) {
    QList<QWidget*> chips{new DetailHeaderChip(QStringLiteral("badge"),
                                               trKey("suppliers.idLabel", {{QStringLiteral("id"), supplier.id}}))};
    if (!supplier.phone.isEmpty()) chips << new DetailHeaderChip(QStringLiteral("phone"), supplier.phone);
    if (!supplier.email.isEmpty()) chips << new DetailHeaderChip(QStringLiteral("email"), supplier.email);
    return chips;
}

QString SupplierDetailContent::valueText(const QString& value) {
    return value.isEmpty() ? QStringLiteral("\u2014") : value;
}

QList<QWidget*> SupplierDetailContent::sections(const SupplierModel& supplier) {
    QList<QWidget*> sections{new SupplierGeneralInfoCard(supplier)};
    if (supplier.note && !supplier.note->isEmpty()) sections << new ProductNotesCard(*supplier.note);
    if (QWidget* orders = SupplierSections::make(supplier.id)) sections << orders;
    sections << new SupplierMetaCard(formatDate(supplier.createdAt), formatDate(supplier.updatedAt));
    return sections;
}

QString SupplierDetailContent::formatDate(const QDateTime& time) {
    return DateTimeFormat::date(time.toLocalTime().date());
}

QString SupplierDetailContent::semanticLabel(const SupplierModel& supplier) {
    return trKey("suppliers.detailsFor", {{QStringLiteral("name"), supplier.companyName}});
}

SupplierGeneralInfoCard::SupplierGeneralInfoCard(const SupplierModel& supplier, QWidget* parent)
    : DesktopDetailCard(QStringLiteral("info_outline"), trKey("suppliers.contactInfoTitle"),
                        {new DesktopDetailFieldRow(trKey("suppliers.nameLabel"), supplier.companyName),
                         new DesktopDetailFieldRow(
                             trKey("suppliers.phoneLabel"), SupplierDetailContent::valueText(supplier.phone),
                             DesktopDetailFieldRow::Options{true, !supplier.phone.isEmpty(), false, std::nullopt}),
                         new DesktopDetailFieldRow(
                             trKey("suppliers.emailLabel"), SupplierDetailContent::valueText(supplier.email),
                             DesktopDetailFieldRow::Options{false, !supplier.email.isEmpty(), false, std::nullopt}),
                         new DesktopDetailFieldRow(trKey("suppliers.addressLabel"),
                                                   SupplierDetailContent::valueText(supplier.address))},
                        parent) {}

SupplierMetaCard::SupplierMetaCard(const QString& created, const QString& updated, QWidget* parent)
    : DesktopDetailCard(QStringLiteral("history"), trKey("suppliers.recordTitle"),
                        {new DesktopDetailFieldRow(trKey("suppliers.createdLabel"), created),
                         new DesktopDetailFieldRow(trKey("suppliers.lastUpdatedLabel"), updated)},
                        parent) {}

namespace {

// The footer buttons get their actions once the dialog exists.
DetailContent dialogContent(const SupplierModel& supplier, AppButton** edit, AppButton** close) {
    DetailContent content = contentFor(supplier);
    *edit = new SecondaryButton(trKey("suppliers.editTooltip"), {}, QStringLiteral("edit"));
    *close = new PrimaryButton(trKey("common.close"));
    content.footerActions << *edit << *close;
    return content;
}

}  // namespace

SupplierDetailDialog::SupplierDetailDialog(const SupplierModel& supplier, std::function<void()> onEdit, QWidget* parent)
    : SupplierDetailDialog(supplier, std::move(onEdit), parent, Buttons{}) {}

SupplierDetailDialog::SupplierDetailDialog(const SupplierModel& supplier, std::function<void()> onEdit, QWidget* parent,
                                           Buttons buttons)
    : DesktopDetailDialog(dialogContent(supplier, &buttons.edit, &buttons.close),
                          SupplierDetailContent::semanticLabel(supplier), parent),
      editButton_(buttons.edit) {
    buttons.edit->setOnPressed([this, onEdit = std::move(onEdit)] {
        accept();
        if (onEdit) onEdit();
    });
    buttons.close->setOnPressed([this] { reject(); });
}

QCoro::Task<> SupplierDetailDialog::show(QWidget* context, std::function<void()> onEdit, SupplierModel supplier) {
    auto* dialog = new SupplierDetailDialog(supplier, std::move(onEdit), context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    co_await done;
}

SupplierDetailCard::SupplierDetailCard(const SupplierModel& supplier, std::function<void()> onEdit,
                                       std::function<void()> onClose, QWidget* parent)
    : DesktopDetailPanel(
          [&] {
              DetailContent content = contentFor(supplier);
              content.footerActions << editButton(std::move(onEdit));
              return content;
          }(),
          std::move(onClose), SupplierDetailContent::semanticLabel(supplier), parent),
      id_(supplier.id) {}
