#include "core/state/effective_settings.h"

#include "core/utils/process_time_zone.h"
#include "core/utils/ui_thread.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::atomic<int>& decimalsMirror() {
    static std::atomic<int> decimals{EffectiveSettingsValues{}.decimalPlaces};
    return decimals;
}

// The values as other threads read them; replaced whole, never changed in place. Every value
// published is kept (settings change a few times a day), so a reference handed to another
// thread never outlives its value.
struct SharedSnapshot {
    std::mutex mutex;
    std::shared_ptr<const EffectiveSettingsValues> values = std::make_shared<const EffectiveSettingsValues>();
    std::vector<std::shared_ptr<const EffectiveSettingsValues>> published{values};
};

SharedSnapshot& sharedSnapshot() {
    static SharedSnapshot shared;
    return shared;
}

}  // namespace

int EffectiveSettings::moneyDecimals() { return decimalsMirror().load(); }

const EffectiveSettingsValues& EffectiveSettings::current() {
    if (UiThread::isCurrent()) return instance().values_;
    return *snapshot();
}

std::shared_ptr<const EffectiveSettingsValues> EffectiveSettings::snapshot() {
    SharedSnapshot& shared = sharedSnapshot();
    const std::lock_guard lock(shared.mutex);
    return shared.values;
}

void EffectiveSettings::publish(EffectiveSettingsValues values) {
    if (UiThread::isCurrent()) {
        instance().set(std::move(values));
        return;
    }
    // Handed to the window's thread, where the object lives.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [values = std::move(values)]() mutable { instance().set(std::move(values)); },
        Qt::QueuedConnection);
}

void EffectiveSettings::showAppearance(bool compactDensity, bool animationsEnabled, bool largeText) {
    EffectiveSettingsValues values = values_;
    values.compactDensity = compactDensity;
    values.animationsEnabled = animationsEnabled;
    values.largeText = largeText;
    set(std::move(values));
}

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
    {
        SharedSnapshot& shared = sharedSnapshot();
        const std::lock_guard lock(shared.mutex);
        shared.values = std::make_shared<const EffectiveSettingsValues>(values_);
        shared.published.push_back(shared.values);
    }
    Q_EMIT changed();
    if (money) Q_EMIT moneyChanged();
    if (dates) Q_EMIT datesChanged();
}
