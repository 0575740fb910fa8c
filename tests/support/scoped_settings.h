#pragma once

#include "core/state/effective_settings.h"

#include <QDateTime>

// Changes the application's settings for one test and puts back what was there before.
class ScopedSettings {
public:
    ScopedSettings() : saved_(EffectiveSettings::current()) {}
    ~ScopedSettings() { EffectiveSettings::instance().set(saved_); }
    ScopedSettings(const ScopedSettings&) = delete;
    ScopedSettings& operator=(const ScopedSettings&) = delete;

    // The date format ("DD/MM/YYYY", "MM/DD/YYYY", "YYYY-MM-DD") and clock ("12-hour", "24-hour").
    void dates(const char* dateFormat, const char* timeFormat) const {
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.dateFormat = QString::fromLatin1(dateFormat);
        values.timeFormat = QString::fromLatin1(timeFormat);
        EffectiveSettings::instance().set(values);
    }

    // VAT at `percent`, on or off, with prices that include it or not.
    void vat(bool enabled, double percent, bool pricesInclude) const {
        EffectiveSettingsValues values = EffectiveSettings::current();
        values.taxEnabled = enabled;
        values.taxPercent = percent;
        values.pricesIncludeTax = pricesInclude;
        EffectiveSettings::instance().set(values);
    }

private:
    EffectiveSettingsValues saved_;
};

// 4 March 2025 at 21:05 local time, as each date format and clock shows it.
struct DateSettingsCase {
    const char* dateFormat;
    const char* timeFormat;
    const char* date;
    const char* dateTime;
};
inline constexpr DateSettingsCase kDateSettingsCases[] = {
    {"DD/MM/YYYY", "24-hour", "04/03/2025", "04/03/2025 21:05"},
    {"MM/DD/YYYY", "12-hour", "03/04/2025", "03/04/2025 9:05 PM"},
    {"YYYY-MM-DD", "24-hour", "2025-03-04", "2025-03-04 21:05"},
};
inline QDateTime dateSettingsEvening() { return QDateTime(QDate(2025, 3, 4), QTime(21, 5)); }
