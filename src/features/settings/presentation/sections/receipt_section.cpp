#include "features/settings/presentation/sections/receipt_section.h"

#include "core/documents/receipt_document.h"
#include "core/localization/localization.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/widgets/receipt_preview_card.h"
#include "features/settings/presentation/widgets/receipt_printer_card.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"
#include "features/settings/presentation/widgets/settings_text_field.h"

#include <QVBoxLayout>

namespace settings {

ReceiptSection::ReceiptSection(ReceiptSettings receipt, std::function<void(ReceiptSettings)> onChanged, QWidget* parent)
    : QWidget(parent), receipt_(std::move(receipt)), onChanged_(std::move(onChanged)) {
    width_ = new SettingsDropdown(SettingsDropdown::Options{
        .label = trKey("settings.receipt.width"),
        .value = QVariant(receipt_.widthMm),
        .items = {QVariant(58), QVariant(80), QVariant(112), QVariant(ReceiptPapers::kA4WidthMm)},
        .itemLabel =
            [](const QVariant& v) {
                if (v.toInt() == ReceiptPapers::kA4WidthMm) return trKey("settings.receipt.widthA4");
                return trKey("settings.receipt.widthMm", {{QStringLiteral("width"), v.toInt()}});
            },
        .onChanged = [this](const QVariant& v) { change(receipt_.copyWith({.widthMm = v.toInt()})); },
        .hint = std::nullopt,
        .emptyHint = std::nullopt});
    header_ = new SettingsTextField(
        SettingsTextField::Options{.label = trKey("settings.receipt.headerText"),
                                   .value = receipt_.header,
                                   .hint = {},
                                   .onChanged = [this](const QString& t) { change(receipt_.copyWith({.header = t})); },
                                   .maxLines = 2,
                                   .keyboardType = SettingsTextField::KeyboardType::text});
    footer_ = new SettingsTextField(
        SettingsTextField::Options{.label = trKey("settings.receipt.footerText"),
                                   .value = receipt_.footer,
                                   .hint = {},
                                   .onChanged = [this](const QString& t) { change(receipt_.copyWith({.footer = t})); },
                                   .maxLines = 2,
                                   .keyboardType = SettingsTextField::KeyboardType::text});
    showLogo_ = new SettingsSwitchTile(trKey("settings.receipt.showLogo"), QString(), receipt_.showLogo,
                                       [this](bool on) { change(receipt_.copyWith({.showLogo = on})); });
    showTax_ = new SettingsSwitchTile(trKey("settings.receipt.showTax"), QString(), receipt_.showTax,
                                      [this](bool on) { change(receipt_.copyWith({.showTax = on})); });
    showCashier_ = new SettingsSwitchTile(trKey("settings.receipt.showCashier"), QString(), receipt_.showCashier,
                                          [this](bool on) { change(receipt_.copyWith({.showCashier = on})); });
    printAutomatically_ =
        new SettingsSwitchTile(trKey("settings.receipt.printAutomatically"), QString(), receipt_.printAutomatically,
                               [this](bool on) { change(receipt_.copyWith({.printAutomatically = on})); });

    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(width_);
    column->addSpacing(16);
    column->addWidget(header_);
    column->addSpacing(16);
    column->addWidget(footer_);
    column->addSpacing(16);
    column->addWidget(showLogo_);
    column->addSpacing(12);
    column->addWidget(showTax_);
    column->addSpacing(12);
    column->addWidget(showCashier_);
    column->addSpacing(12);
    column->addWidget(printAutomatically_);
    column->addStretch(1);

    preview_ = new ReceiptPreviewCard(receipt_);
    split_ = new ResponsiveRow(controls, preview_, ResponsiveRow::Options{});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(new SettingsCard(trKey("settings.receipt.title"), trKey("settings.receipt.description"), split_));
    // The card holds only its own fields current; the rest come from this section's copy.
    printer_ = new ReceiptPrinterCard(receipt_, [this](const ReceiptSettings& shown) {
        change(receipt_.copyWith({.printer = shown.printer,
                                  .printerHost = shown.printerHost,
                                  .printerPort = shown.printerPort,
                                  .printerDevice = shown.printerDevice,
                                  .printerWidthDots = shown.printerWidthDots,
                                  .cashDrawer = shown.cashDrawer}));
    });
    layout->addWidget(printer_);
}

void ReceiptSection::setSection(const ReceiptSettings& receipt) {
    receipt_ = receipt;
    width_->setValue(QVariant(receipt.widthMm));
    header_->setValue(receipt.header);
    footer_->setValue(receipt.footer);
    showLogo_->setValue(receipt.showLogo);
    showTax_->setValue(receipt.showTax);
    showCashier_->setValue(receipt.showCashier);
    printAutomatically_->setValue(receipt.printAutomatically);
    preview_->setReceipt(receipt);
    printer_->setSection(receipt);
}

}  // namespace settings
