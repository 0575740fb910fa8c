#include "features/settings/presentation/sections/general_section.h"

#include "core/localization/localization.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"
#include "features/settings/presentation/widgets/settings_text_field.h"

#include <QHash>
#include <QTimeZone>
#include <QVBoxLayout>

namespace settings {

namespace LanguageOption {
std::optional<QString> localeFor(const QString& option) {
    if (option == QLatin1String("English")) return QStringLiteral("en");
    if (option == QLatin1String("Arabic")) return QStringLiteral("ar");
    return std::nullopt;
}
}  // namespace LanguageOption

namespace GeneralOptions {
QStringList businessTypes() {
    return {QStringLiteral("Electronics Retail"), QStringLiteral("Grocery & Supermarket"),
            QStringLiteral("Fashion & Apparel"),  QStringLiteral("Pharmacy"),
            QStringLiteral("Hardware & Tools"),   QStringLiteral("General Retail")};
}
QStringList timezones() {
    return {QStringLiteral("Africa/Cairo"), QStringLiteral("Africa/Casablanca"), QStringLiteral("Asia/Riyadh"),
            QStringLiteral("Asia/Dubai"),   QStringLiteral("Europe/London"),     QStringLiteral("UTC")};
}
// Only languages the application has a translation for.
QStringList languages() { return {QStringLiteral("English"), QStringLiteral("Arabic")}; }
QStringList dateFormats() {
    return {QStringLiteral("DD/MM/YYYY"), QStringLiteral("MM/DD/YYYY"), QStringLiteral("YYYY-MM-DD")};
}
QStringList timeFormats() { return {QStringLiteral("12-hour"), QStringLiteral("24-hour")}; }
}  // namespace GeneralOptions

QString leftToRight(const QString& text) {
    const QChar mark(0x200E);
    return mark + text + mark;
}

QList<QVariant> textItems(const QStringList& options) {
    QList<QVariant> items;
    for (const QString& option : options) items << QVariant(option);
    return items;
}

namespace {

// Stored options are kept in English; each is shown in the display language, but a language
// always in its own name, so a person finds theirs whatever the screen is in.
QString optionText(const QString& option) {
    static const QHash<QString, const char*> keys{
        {QStringLiteral("English"), "settings.general.options.english"},
        {QStringLiteral("Arabic"), "settings.general.options.arabic"},
        {QStringLiteral("12-hour"), "settings.general.options.twelveHour"},
        {QStringLiteral("24-hour"), "settings.general.options.twentyFourHour"},
        {QStringLiteral("Electronics Retail"), "settings.general.options.electronicsRetail"},
        {QStringLiteral("Grocery & Supermarket"), "settings.general.options.grocery"},
        {QStringLiteral("Fashion & Apparel"), "settings.general.options.fashion"},
        {QStringLiteral("Pharmacy"), "settings.general.options.pharmacy"},
        {QStringLiteral("Hardware & Tools"), "settings.general.options.hardware"},
        {QStringLiteral("General Retail"), "settings.general.options.generalRetail"},
    };
    const auto key = keys.constFind(option);
    return key == keys.constEnd() ? leftToRight(option) : trKey(*key);
}

SettingsDropdown* textDropdown(const char* labelKey, const QStringList& options, const QString& value,
                               std::function<void(const QString&)> onChanged) {
    return new SettingsDropdown(SettingsDropdown::Options{
        .label = trKey(labelKey),
        .value = QVariant(value),
        .items = textItems(options),
        .itemLabel = [](const QVariant& v) { return optionText(v.toString()); },
        .onChanged = [onChanged = std::move(onChanged)](const QVariant& v) { onChanged(v.toString()); },
        .hint = std::nullopt,
        .emptyHint = std::nullopt});
}
}  // namespace

GeneralSection::GeneralSection(GeneralSettings general, std::function<void(GeneralSettings)> onChanged, QWidget* parent)
    : QWidget(parent), general_(std::move(general)), onChanged_(std::move(onChanged)) {
    storeName_ = new SettingsTextField(SettingsTextField::Options{
        .label = trKey("settings.general.storeName"),
        .value = general_.storeName,
        .hint = {},
        .onChanged = [this](const QString& text) { change(general_.copyWith({.storeName = text})); },
        .maxLines = 1,
        .keyboardType = SettingsTextField::KeyboardType::text});
    businessType_ =
        textDropdown("settings.general.businessType", GeneralOptions::businessTypes(), general_.businessType,
                     [this](const QString& v) { change(general_.copyWith({.businessType = v})); });
    // First the computer's own zone, kept as no zone at all.
    timezone_ = new SettingsDropdown(SettingsDropdown::Options{
        .label = trKey("settings.general.timezone"),
        .value = QVariant(general_.timezone),
        .items = textItems(QStringList{QString()} + GeneralOptions::timezones()),
        .itemLabel =
            [](const QVariant& v) {
                if (!v.toString().isEmpty()) return leftToRight(v.toString());
                return trKey("settings.general.computerTimezone",
                             {{QStringLiteral("zone"), leftToRight(QString::fromUtf8(QTimeZone::systemTimeZoneId()))}});
            },
        .onChanged = [this](const QVariant& v) { change(general_.copyWith({.timezone = v.toString()})); },
        .hint = std::nullopt,
        .emptyHint = std::nullopt});
    language_ = textDropdown("settings.general.language", GeneralOptions::languages(), general_.language,
                             [this](const QString& v) {
                                 change(general_.copyWith({.language = v}));
                                 if (const auto locale = LanguageOption::localeFor(v))
                                     Localization::instance().setLocale(*locale);
                             });
    dateFormat_ = textDropdown("settings.general.dateFormat", GeneralOptions::dateFormats(), general_.dateFormat,
                               [this](const QString& v) { change(general_.copyWith({.dateFormat = v})); });
    timeFormat_ = textDropdown("settings.general.timeFormat", GeneralOptions::timeFormats(), general_.timeFormat,
                               [this](const QString& v) { change(general_.copyWith({.timeFormat = v})); });

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(equalRow(storeName_, businessType_));
    column->addWidget(equalRow(timezone_, language_));
    column->addWidget(equalRow(dateFormat_, timeFormat_));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsCard(trKey("settings.general.title"), trKey("settings.general.description"), body));
}

void GeneralSection::setSection(const GeneralSettings& general) {
    general_ = general;
    storeName_->setValue(general.storeName);
    businessType_->setValue(QVariant(general.businessType));
    timezone_->setValue(QVariant(general.timezone));
    language_->setValue(QVariant(general.language));
    dateFormat_->setValue(QVariant(general.dateFormat));
    timeFormat_->setValue(QVariant(general.timeFormat));
}

void GeneralSection::applySavedLanguage() {
    const auto locale = LanguageOption::localeFor(general_.language);
    if (locale && *locale != Localization::instance().locale()) Localization::instance().setLocale(*locale);
}

}  // namespace settings
