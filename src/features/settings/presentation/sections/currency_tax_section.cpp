#include "features/settings/presentation/sections/currency_tax_section.h"

#include "core/database/database_service.h"
#include "core/database/eta_journal.h"
#include "core/dependency_injection/service_locator.h"
#include "core/documents/document_files.h"
#include "core/documents/report_export_service.h"
#include "core/localization/localization.h"
#include "core/utils/vat.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/settings/data/models/tax_invoice_check.h"
#include "features/settings/presentation/sections/general_section.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"
#include "features/settings/presentation/widgets/settings_number_field.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"
#include "features/settings/presentation/widgets/settings_text_field.h"

#include <QCoro/QCoroFuture>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace settings {

namespace {

// The receipts not yet sent, as the format's JSON, to a file the user chooses.
QCoro::Task<> exportUnsentEReceipts(QWidget* context) {
    QPointer<QWidget> guard(context);
    ServiceLocator& locator = serviceLocator();
    if (!locator.isRegistered<DatabaseService>()) co_return;
    auto database = locator.get<DatabaseService>();
    auto reading = database->run([](SQLite::Database& db) { return EtaJournal::unsent(db); });
    QByteArray body;
    try {
        body = co_await reading;
    } catch (const std::exception& e) {
        if (guard)
            AppSnackBar::showError(guard, trKey("settings.eReceipt.exportFailed",
                                                {{QStringLiteral("error"), QString::fromUtf8(e.what())}}));
        co_return;
    }
    if (!guard) co_return;
    const QString base = QStringLiteral("e-receipts_%1").arg(QDate::currentDate().toString(Qt::ISODate));
    auto choosing = ReportExportService::chooseLocation(guard, base, QStringLiteral("json"));
    const std::optional<QString> path = co_await choosing;
    if (!path || !guard) co_return;
    try {
        AtomicDocumentFile file(*path);
        QFile out(file.partPath());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(body) != body.size() || !out.flush())
            throw std::runtime_error(out.errorString().toStdString());
        out.close();
        file.commit();
        Documents::showSaved(guard, *path);
    } catch (const std::exception& e) {
        if (guard)
            AppSnackBar::showError(guard, trKey("settings.eReceipt.exportFailed",
                                                {{QStringLiteral("error"), QString::fromUtf8(e.what())}}));
    }
}

}  // namespace

namespace CurrencyOptions {
QStringList codes() {
    return {QStringLiteral("EGP"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("SAR"),
            QStringLiteral("AED")};
}
QString symbolFor(const QString& code) {
    if (code == QLatin1String("USD")) return QStringLiteral("$");
    if (code == QLatin1String("EUR")) return QStringLiteral("€");
    if (code == QLatin1String("EGP")) return QStringLiteral("E£");
    if (code == QLatin1String("SAR")) return QStringLiteral("ر.س");
    if (code == QLatin1String("AED")) return QStringLiteral("د.إ");
    return code;
}
QString samplePattern(int places) {
    if (places <= 0) return QStringLiteral("0");
    return QStringLiteral("0.") + QString(places, QLatin1Char('0'));
}
}  // namespace CurrencyOptions

namespace {
constexpr double kBasePrice = 1200;

ThemeColor onPrimary(qreal opacity = 1.0) { return ThemeColor(&AppThemeColors::onPrimary, opacity); }

// Label at the start, amount at the end.
QHBoxLayout* previewRow(AppLabel* label, AppLabel* amount) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(8);
    row->addWidget(label, 1);
    row->addWidget(amount, 0);
    return row;
}
}  // namespace

TaxEnginePreview::TaxEnginePreview(QWidget* parent)
    : QWidget(parent),
      baseAmount_(new AppLabel(QString(), AppTextStyles::mono().withWeight(700))),
      taxLabel_(new AppLabel(QString(), AppTextStyles::bodySmall())),
      taxAmount_(new AppLabel(QString(), AppTextStyles::mono().withWeight(700))),
      totalAmount_(new AppLabel(QString(), AppTextStyles::mono().withSize(16).withWeight(700))) {
    auto* heading = new AppLabel(trKey("settings.currencyTax.previewTitle"), AppTextStyles::caption());
    heading->setColor(onPrimary());
    auto* baseLabel = new AppLabel(trKey("settings.currencyTax.basePrice"), AppTextStyles::bodySmall());
    baseLabel->setColor(onPrimary(0.85));
    taxLabel_->setColor(onPrimary(0.85));
    auto* totalLabel = new AppLabel(trKey("settings.currencyTax.grandTotal"), AppTextStyles::body().withWeight(700));
    totalLabel->setColor(onPrimary());
    for (AppLabel* amount : {baseAmount_, taxAmount_, totalAmount_}) amount->setColor(onPrimary());
    auto* divider = new DecoratedBox([](const DecoratedBox&) {
        BoxDecoration d;
        d.fill = withOpacity(ThemeColor(&AppThemeColors::onPrimary).resolve(), 0.2);
        return d;
    });
    divider->setFixedHeight(1);

    auto* note = new DecoratedBox([](const DecoratedBox&) {
        BoxDecoration d;
        d.fill = withOpacity(ThemeColor(&AppThemeColors::onPrimary).resolve(), 0.12);
        d.radii = CornerRadii::all(8);
        return d;
    });
    auto* noteText = new AppLabel(trKey("settings.currencyTax.roundingNote"), AppTextStyles::bodySmall());
    noteText->setColor(onPrimary(0.9));
    noteText->setMaxLines(0);
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(10, 10, 10, 10);
    noteRow->setSpacing(8);
    noteRow->addWidget(new MaterialIconView(QStringLiteral("info_outline"), 16, onPrimary()), 0, Qt::AlignTop);
    noteRow->addWidget(noteText, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    column->addWidget(heading);
    column->addSpacing(12);
    column->addLayout(previewRow(baseLabel, baseAmount_));
    column->addLayout(previewRow(taxLabel_, taxAmount_));
    column->addSpacing(8);
    column->addWidget(divider);
    column->addSpacing(8);
    column->addLayout(previewRow(totalLabel, totalAmount_));
    column->addSpacing(12);
    column->addWidget(note);
}

QString TaxEnginePreview::fmt(double value, int decimals) { return QString::number(value, 'f', std::max(0, decimals)); }

void TaxEnginePreview::setFigures(double basePrice, double taxRate, double taxAmount, double total, int decimals,
                                  const QString& symbol) {
    const auto amount = [&](double v) { return symbol + QLatin1Char(' ') + fmt(v, decimals); };
    baseAmount_->setText(amount(basePrice));
    taxLabel_->setText(trKey("settings.currencyTax.salesTax", {{"percent", QString::number(taxRate, 'f', 2)}}));
    taxAmount_->setText(amount(taxAmount));
    totalAmount_->setText(amount(total));
}

void TaxEnginePreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ThemeContext::colors(this).primary);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

CurrencyTaxSection::CurrencyTaxSection(CurrencyTaxSettings currencyTax,
                                       std::function<void(CurrencyTaxSettings)> onChanged, QWidget* parent)
    : QWidget(parent), currencyTax_(std::move(currencyTax)), onChanged_(std::move(onChanged)) {
    taxEnabled_ = new SettingsSwitchTile(
        trKey("settings.currencyTax.enableTax"), trKey("settings.currencyTax.enableTaxDesc"), currencyTax_.taxEnabled,
        [this](bool on) { change(currencyTax_.copyWith({.taxEnabled = on})); }, true);
    decimals_ = new SettingsDropdown(SettingsDropdown::Options{
        .label = trKey("settings.currencyTax.decimalPrecision"),
        .value = QVariant(currencyTax_.decimalPrecision),
        .items = {QVariant(0), QVariant(1), QVariant(2), QVariant(3)},
        .itemLabel =
            [](const QVariant& v) {
                const int places = v.toInt();
                return trKey(places == 1 ? "settings.currencyTax.place" : "settings.currencyTax.places",
                             {{"count", QString::number(places)}, {"format", CurrencyOptions::samplePattern(places)}});
            },
        .onChanged = [this](const QVariant& v) { change(currencyTax_.copyWith({.decimalPrecision = v.toInt()})); },
        .hint = std::nullopt,
        .emptyHint = std::nullopt});
    taxRate_ = new SettingsNumberField(SettingsNumberField::Options{
        .label = trKey("settings.currencyTax.taxRate"),
        .value = currencyTax_.taxPercent,
        .onChanged = [this](double v) { change(currencyTax_.copyWith({.taxPercent = v})); },
        .suffix = QStringLiteral("%"),
        .showSlider = false,
        .min = 0,
        .max = 100});
    inclusive_ = new SettingsSwitchTile(
        trKey("settings.currencyTax.taxInclusive"), trKey("settings.currencyTax.taxInclusiveDesc"),
        currencyTax_.pricesIncludeTax, [this](bool on) { change(currencyTax_.copyWith({.pricesIncludeTax = on})); },
        true);
    currency_ = new SettingsDropdown(SettingsDropdown::Options{
        .label = trKey("settings.currencyTax.currency"),
        .value = QVariant(currencyTax_.currency),
        .items = textItems(CurrencyOptions::codes()),
        .itemLabel = [](const QVariant& v) { return leftToRight(v.toString()); },
        .onChanged =
            [this](const QVariant& v) {
                const QString code = v.toString();
                change(currencyTax_.copyWith({.currency = code, .currencySymbol = CurrencyOptions::symbolFor(code)}));
            },
        .hint = std::nullopt,
        .emptyHint = std::nullopt});
    symbol_ = new SettingsTextField(SettingsTextField::Options{
        .label = trKey("settings.currencyTax.currencySymbol"),
        .value = currencyTax_.currencySymbol,
        .hint = trKey("settings.currencyTax.currencySymbolHint"),
        .onChanged = [this](const QString& text) { change(currencyTax_.copyWith({.currencySymbol = text.trimmed()})); },
    });

    auto* controls = new QWidget;
    auto* column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(taxEnabled_);
    column->addWidget(equalRow(decimals_, taxRate_));
    column->addWidget(inclusive_);
    column->addWidget(equalRow(currency_, symbol_));
    column->addStretch(1);

    preview_ = new TaxEnginePreview;
    split_ = new ResponsiveRow(controls, preview_, ResponsiveRow::Options{});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(24);
    layout->addWidget(
        new SettingsCard(trKey("settings.currencyTax.title"), trKey("settings.currencyTax.description"), split_));
    layout->addWidget(taxInvoiceCard());
    layout->addWidget(eReceiptCard());
    refreshPreview();
    refreshProblems();
}

QWidget* CurrencyTaxSection::taxInvoiceCard() {
    issueInvoices_ = new SettingsSwitchTile(
        trKey("settings.taxInvoice.enable"), trKey("settings.taxInvoice.enableDesc"), currencyTax_.issueTaxInvoices,
        [this](bool on) { change(currencyTax_.copyWith({.issueTaxInvoices = on})); }, true);
    sellerArabic_ = new SettingsTextField(SettingsTextField::Options{
        .label = trKey("settings.taxInvoice.sellerNameArabic"),
        .value = currencyTax_.sellerNameArabic,
        .onChanged = [this](const QString& text) { change(currencyTax_.copyWith({.sellerNameArabic = text})); },
    });
    sellerEnglish_ = new SettingsTextField(SettingsTextField::Options{
        .label = trKey("settings.taxInvoice.sellerNameEnglish"),
        .value = currencyTax_.sellerNameEnglish,
        .onChanged = [this](const QString& text) { change(currencyTax_.copyWith({.sellerNameEnglish = text})); },
    });
    vatNumber_ = new SettingsTextField(SettingsTextField::Options{
        .label = trKey("settings.taxInvoice.vatNumber"),
        .value = currencyTax_.vatNumber,
        .hint = trKey("settings.taxInvoice.vatNumberHint"),
        .onChanged = [this](const QString& text) { change(currencyTax_.copyWith({.vatNumber = text.trimmed()})); },
    });
    sellerAddress_ = new SettingsTextField(SettingsTextField::Options{
        .label = trKey("settings.taxInvoice.sellerAddress"),
        .value = currencyTax_.sellerAddress,
        .onChanged = [this](const QString& text) { change(currencyTax_.copyWith({.sellerAddress = text})); },
    });
    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(issueInvoices_);
    column->addWidget(equalRow(sellerArabic_, sellerEnglish_));
    column->addWidget(equalRow(vatNumber_, sellerAddress_));
    return new SettingsCard(trKey("settings.taxInvoice.title"), trKey("settings.taxInvoice.description"), fields);
}

QWidget* CurrencyTaxSection::eReceiptCard() {
    etaRin_ = new SettingsTextField(SettingsTextField::Options{
        .label = trKey("settings.eReceipt.rin"),
        .value = currencyTax_.etaRin,
        .hint = trKey("settings.eReceipt.rinHint"),
        .onChanged = [this](const QString& text) { change(currencyTax_.copyWith({.etaRin = text.trimmed()})); },
    });
    etaBranchCode_ = new SettingsTextField(SettingsTextField::Options{
        .label = trKey("settings.eReceipt.branchCode"),
        .value = currencyTax_.etaBranchCode,
        .hint = trKey("settings.eReceipt.branchCodeHint"),
        .onChanged = [this](const QString& text) { change(currencyTax_.copyWith({.etaBranchCode = text.trimmed()})); },
    });
    auto* exporting = new SecondaryButton(trKey("settings.eReceipt.export"), {}, QStringLiteral("download"));
    exporting->setObjectName(QStringLiteral("exportEReceipts"));
    exporting->setOnPressed([this] { exportUnsentEReceipts(this); });
    exportEReceipts_ = exporting;
    auto* fields = new QWidget;
    auto* column = new QVBoxLayout(fields);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(equalRow(etaRin_, etaBranchCode_));
    auto* actions = new QHBoxLayout;
    actions->addWidget(exporting);
    actions->addStretch(1);
    column->addLayout(actions);
    return new SettingsCard(trKey("settings.eReceipt.title"), trKey("settings.eReceipt.description"), fields);
}

void CurrencyTaxSection::refreshProblems() {
    const auto show = [](SettingsTextField* field, std::optional<const char*> problem) {
        field->input()->setErrorText(problem ? trKey(*problem) : QString());
    };
    show(sellerArabic_, TaxInvoiceCheck::arabicNameProblem(currencyTax_));
    show(sellerEnglish_, TaxInvoiceCheck::nameProblem(currencyTax_.sellerNameEnglish));
    show(vatNumber_, TaxInvoiceCheck::vatNumberProblem(currencyTax_));
    show(etaRin_, TaxInvoiceCheck::rinProblem(currencyTax_));
    show(etaBranchCode_, TaxInvoiceCheck::branchCodeProblem(currencyTax_));
}

void CurrencyTaxSection::refreshPreview() {
    const Vat::Result vat = Vat::compute({{kBasePrice, 1}}, currencyTax_.taxEnabled ? currencyTax_.taxPercent : 0,
                                         currencyTax_.pricesIncludeTax, currencyTax_.decimalPrecision);
    preview_->setFigures(vat.money(vat.total.excluding), currencyTax_.taxPercent, vat.money(vat.total.vat),
                         vat.money(vat.total.including), currencyTax_.decimalPrecision,
                         currencyTax_.currencySymbol.isEmpty() ? currencyTax_.currency : currencyTax_.currencySymbol);
}

void CurrencyTaxSection::setSection(const CurrencyTaxSettings& currencyTax) {
    currencyTax_ = currencyTax;
    taxEnabled_->setValue(currencyTax.taxEnabled);
    decimals_->setValue(QVariant(currencyTax.decimalPrecision));
    taxRate_->setValue(currencyTax.taxPercent);
    inclusive_->setValue(currencyTax.pricesIncludeTax);
    currency_->setValue(QVariant(currencyTax.currency));
    symbol_->setValue(currencyTax.currencySymbol);
    issueInvoices_->setValue(currencyTax.issueTaxInvoices);
    sellerArabic_->setValue(currencyTax.sellerNameArabic);
    sellerEnglish_->setValue(currencyTax.sellerNameEnglish);
    vatNumber_->setValue(currencyTax.vatNumber);
    sellerAddress_->setValue(currencyTax.sellerAddress);
    etaRin_->setValue(currencyTax.etaRin);
    etaBranchCode_->setValue(currencyTax.etaBranchCode);
    refreshPreview();
    refreshProblems();
}

}  // namespace settings
