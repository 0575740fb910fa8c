#include "core/state/effective_settings.h"

#include "core/utils/process_time_zone.h"
#include "core/utils/ui_thread.h"

#include <atomic>

namespace {

std::atomic<int>& decimalsMirror() {
    static std::atomic<int> decimals{EffectiveSettingsValues{}.decimalPlaces};
    return decimals;
}

}  // namespace

int EffectiveSettings::moneyDecimals() { return decimalsMirror().load(); }

EffectiveSettings& EffectiveSettings::instance() {
    AMBREL_ASSERT_UI_THREAD("EffectiveSettings::instance");
    static EffectiveSettings settings;
    return settings;
}

void EffectiveSettings::set(EffectiveSettingsValues values) {
    AMBREL_ASSERT_UI_THREAD("EffectiveSettings::set");
    if (values == values_) return;
    const bool money = values.currencyCode != values_.currencyCode || values.currencySymbol != values_.currencySymbol ||
                       values.decimalPlaces != values_.decimalPlaces;
    const bool dates = values.dateFormat != values_.dateFormat || values.timeFormat != values_.timeFormat ||
                       values.timeZone != values_.timeZone;
    if (values.timeZone != values_.timeZone) applyProcessTimeZone(values.timeZone);
    values_ = std::move(values);
    decimalsMirror().store(values_.decimalPlaces);
    Q_EMIT changed();
    if (money) Q_EMIT moneyChanged();
    if (dates) Q_EMIT datesChanged();
}
