#pragma once

#include "reports_data_fixture.h"

#include "core/storage/box_store.h"

#include <QTemporaryDir>
#include <QWidget>

#include <memory>

namespace reports {
class ProfitReportCubit;
class SalesReportCubit;
}  // namespace reports

// The report data fixture with a window to mount a report screen in, the administrator
// lock with a known password, and the save and print dialogs answered by the test.
class ReportScreenFixture : public ReportsDataFixture {
protected:
    ReportScreenFixture();
    ~ReportScreenFixture() override;

    std::shared_ptr<reports::SalesReportCubit> salesCubit();
    std::shared_ptr<reports::ProfitReportCubit> profitCubit();

    // One completed sale on 2025-03-04: subtotal 100, tax 14, ten items costing 6 each.
    void seedOneSale();
    void unlock();
    void lock();
    // Answers the visible administrator password dialog; false when none showed.
    bool answerPassword(bool give);
    QString snackText() const;
    // The save dialog answers `path` (nothing: cancelled) and remembers the suggestion.
    void saveTo(std::optional<QString> path);
    void mount(QWidget* screen, int width = 1400, int height = 1000);

    static constexpr const char* kAdminPassword = "shop-admin";

    QTemporaryDir adminDir;
    QTemporaryDir outDir;
    std::unique_ptr<BoxStore> adminStore;
    std::unique_ptr<QWidget> window;
    QString suggested;
    int saveAsked = 0;
};
