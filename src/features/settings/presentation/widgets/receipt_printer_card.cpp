#include "features/settings/presentation/widgets/receipt_printer_card.h"

#include "core/documents/escpos_printer.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_snack_bar.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"
#include "features/settings/presentation/widgets/settings_number_field.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"
#include "features/settings/presentation/widgets/settings_text_field.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace settings {

namespace {

QWidget* column(std::initializer_list<QWidget*> widgets, int spacing) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* widget : widgets) layout->addWidget(widget);
    return box;
}

// A short receipt in both scripts: the printer shows whether it draws either.
ReceiptData testReceipt(const ReceiptSettings& receipt) {
    ReceiptData r;
    r.storeName = trKey("settings.printer.testTitle");
    r.header = QStringLiteral("Ambrel · أمبرل");
    r.invoiceNumber = trKey("settings.printer.testNumber");
    r.time = QDateTime::currentDateTime();
    r.lines = {{QStringLiteral("ABC abc 123"), 1, 1, 1}, {QStringLiteral("أبجد هوز ١٢٣"), 1, 1, 1}};
    r.subtotal = 2;
    r.total = 2;
    r.paymentMethod = trKey("receipt.paymentCash");
    r.footer = trKey("settings.printer.testFooter", {{QStringLiteral("dots"), receipt.printerWidthDots}});
    return r;
}

}  // namespace

ReceiptPrinterCard::ReceiptPrinterCard(ReceiptSettings receipt, std::function<void(ReceiptSettings)> onChanged,
                                       QWidget* parent)
    : QWidget(parent), receipt_(std::move(receipt)), onChanged_(std::move(onChanged)) {
    printer_ = new SettingsDropdown(SettingsDropdown::Options{
        .label = trKey("settings.printer.kind"),
        .value = QVariant(receipt_.printer),
        .items = {QVariant(QStringLiteral("system")), QVariant(QStringLiteral("network")),
                  QVariant(QStringLiteral("device"))},
        .itemLabel = [](const QVariant& v) { return trKey(QStringLiteral("settings.printer.kinds.") + v.toString()); },
        .onChanged = [this](const QVariant& v) { change(receipt_.copyWith({.printer = v.toString()})); },
        .hint = std::nullopt,
        .emptyHint = std::nullopt});
    host_ = new SettingsTextField(SettingsTextField::Options{
        .label = trKey("settings.printer.host"),
        .value = receipt_.printerHost,
        .hint = QStringLiteral("192.168.1.50"),
        .onChanged = [this](const QString& t) { change(receipt_.copyWith({.printerHost = t})); },
        .maxLines = 1,
        .keyboardType = SettingsTextField::KeyboardType::url});
    port_ = new SettingsNumberField(SettingsNumberField::Options{
        .label = trKey("settings.printer.port"),
        .value = double(receipt_.printerPort),
        .onChanged = [this](double v) { change(receipt_.copyWith({.printerPort = int(std::lround(v))})); },
        .suffix = {},
        .countText = {},
        .showSlider = false,
        .min = 1,
        .max = 65535,
        .divisions = std::nullopt,
        .sliderColor = {},
        .badgeColor = {}});
    device_ = new SettingsTextField(SettingsTextField::Options{
        .label = trKey("settings.printer.device"),
        .value = receipt_.printerDevice,
        .hint = QStringLiteral("/dev/usb/lp0"),
        .onChanged = [this](const QString& t) { change(receipt_.copyWith({.printerDevice = t})); },
        .maxLines = 1,
        .keyboardType = SettingsTextField::KeyboardType::text});
    widthDots_ = new SettingsDropdown(SettingsDropdown::Options{
        .label = trKey("settings.printer.widthDots"),
        .value = QVariant(receipt_.printerWidthDots),
        .items = {QVariant(384), QVariant(576)},
        .itemLabel =
            [](const QVariant& v) {
                return trKey("settings.printer.dots", {{QStringLiteral("dots"), v.toInt()},
                                                       {QStringLiteral("width"), v.toInt() == 384 ? 58 : 80}});
            },
        .onChanged = [this](const QVariant& v) { change(receipt_.copyWith({.printerWidthDots = v.toInt()})); },
        .hint = std::nullopt,
        .emptyHint = std::nullopt});
    cashDrawer_ =
        new SettingsSwitchTile(trKey("settings.printer.cashDrawer"), trKey("settings.printer.cashDrawerDesc"),
                               receipt_.cashDrawer, [this](bool on) { change(receipt_.copyWith({.cashDrawer = on})); });
    testPrint_ = new SecondaryButton(
        trKey("settings.printer.testPrint"), [this] { printTest(); }, QStringLiteral("print"));
    testPrint_->setObjectName(QStringLiteral("ReceiptPrinterTestPrint"));

    auto* address = new QWidget;
    auto* addressRow = new QHBoxLayout(address);
    addressRow->setContentsMargins(0, 0, 0, 0);
    addressRow->setSpacing(12);
    addressRow->addWidget(host_, 3);
    addressRow->addWidget(port_, 1);
    network_ = address;

    auto* testRow = new QHBoxLayout;
    testRow->setContentsMargins(0, 0, 0, 0);
    testRow->addWidget(testPrint_);
    testRow->addStretch(1);
    auto* test = new QWidget;
    test->setLayout(testRow);
    escpos_ = column({widthDots_, cashDrawer_, test}, 12);

    auto* body = column({printer_, network_, device_, escpos_}, 16);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsCard(trKey("settings.printer.title"), trKey("settings.printer.description"), body));
    showFields();
}

void ReceiptPrinterCard::setSection(const ReceiptSettings& receipt) {
    receipt_ = receipt;
    printer_->setValue(QVariant(receipt.printer));
    host_->setValue(receipt.printerHost);
    port_->setValue(double(receipt.printerPort));
    device_->setValue(receipt.printerDevice);
    widthDots_->setValue(QVariant(receipt.printerWidthDots));
    cashDrawer_->setValue(receipt.cashDrawer);
    showFields();
}

void ReceiptPrinterCard::change(ReceiptSettings next) {
    receipt_ = next;
    showFields();
    if (onChanged_) onChanged_(std::move(next));
}

void ReceiptPrinterCard::showFields() {
    network_->setVisible(receipt_.printer == QLatin1String("network"));
    device_->setVisible(receipt_.printer == QLatin1String("device"));
    escpos_->setVisible(receipt_.printer == QLatin1String("network") || receipt_.printer == QLatin1String("device"));
}

QCoro::Task<> ReceiptPrinterCard::printTest() {
    // The printer as shown: a test comes before saving.
    EffectiveSettingsValues shown = EffectiveSettings::current();
    shown.receiptPrinter = receipt_.printer;
    shown.printerHost = receipt_.printerHost;
    shown.printerPort = receipt_.printerPort;
    shown.printerDevice = receipt_.printerDevice;
    shown.printerWidthDots = receipt_.printerWidthDots;
    shown.cashDrawer = receipt_.cashDrawer;
    const std::optional<EscPosPrinter::Setup> setup = EscPosPrinter::configured(shown);
    if (!setup || testPrint_->isLoading()) co_return;
    QPointer<ReceiptPrinterCard> self(this);
    testPrint_->setLoading(true);
    auto printing =
        EscPosPrinter::printReceipt(testReceipt(receipt_), *setup, false, layoutDirection() == Qt::RightToLeft);
    const RawPrinter::Result result = co_await printing;
    if (!self) co_return;
    testPrint_->setLoading(false);
    if (result.ok())
        AppSnackBar::showSuccess(
            this,
            trKey("settings.printer.testSent",
                  {{QStringLiteral("printer"), QChar(0x2068) + RawPrinter::describe(setup->target) + QChar(0x2069)}}));
    else
        AppSnackBar::showError(this, EscPosPrinter::failureText(result, setup->target));
}

}  // namespace settings
