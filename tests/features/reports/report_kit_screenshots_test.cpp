// Renders the report kit's smaller views and the two inventory charts into
// $AMBREL_SCREENSHOT_DIR, in both themes and both languages.

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/report_sub_nav_chip.h"
#include "features/reports/presentation/widgets/report_chart_card.h"
#include "features/reports/presentation/widgets/report_charts.h"
#include "features/reports/presentation/widgets/report_pagination_bar.h"
#include "features/reports/presentation/widgets/report_pills.h"
#include "features/reports/presentation/widgets/report_states.h"
#include "support/test_env.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace reports;

TEST(ReportKitGallery, PillsChipsChartsAndBodies) {
    const QString dir = qEnvironmentVariable("AMBREL_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "AMBREL_SCREENSHOT_DIR is not set";
    QDir().mkpath(dir);
    for (bool dark : {false, true}) {
        for (const QString& locale : {QStringLiteral("en"), QStringLiteral("ar")}) {
            AppTheme::apply(dark, false);
            Localization::instance().setLocale(locale);
            QWidget page;
            page.setAutoFillBackground(true);
            QPalette palette = page.palette();
            palette.setColor(QPalette::Window, AppTheme::colors().background);
            page.setPalette(palette);
            if (Localization::instance().isRightToLeft()) page.setLayoutDirection(Qt::RightToLeft);
            auto* column = new QVBoxLayout(&page);
            column->setContentsMargins(24, 24, 24, 24);
            column->setSpacing(16);

            auto* chips = new QHBoxLayout();
            chips->addWidget(new ReportSubNavChip(QStringLiteral("Valuation"), true, {}));
            chips->addWidget(new ReportSubNavChip(QStringLiteral("Low stock"), false, {}));
            chips->addSpacing(24);
            for (const char* s : {"completed", "pending", "cancelled"}) chips->addWidget(ReportStatusPill::generic(s));
            for (StockStatus s : {StockStatus::healthy, StockStatus::low, StockStatus::out})
                chips->addWidget(ReportStatusPill::stockStatus(s));
            for (StockMovementType t :
                 {StockMovementType::sale, StockMovementType::purchase, StockMovementType::adjustment})
                chips->addWidget(new MovementTypePill(t));
            chips->addStretch();
            column->addLayout(chips);

            auto* charts = new QHBoxLayout();
            charts->setSpacing(16);
            auto* donut = new CategoryValuePieChart(
                {{"Drinks", 5200}, {"Snacks", 2600}, {"Dairy", 1300}, {"Bakery", 900}, {"Household", 600}}, 10600);
            charts->addWidget(
                new ReportChartCard(QStringLiteral("Value by category"), nullptr, donut, false, false, 300), 1);
            auto* area = new StockMovementAreaChart({{40, 12}, {10, 30}, {55, 22}, {20, 18}, {35, 40}, {15, 9}});
            charts->addWidget(
                new ReportChartCard(QStringLiteral("Inbound and outbound"), nullptr, area, false, false, 300), 2);
            column->addLayout(charts);

            auto* bodies = new QHBoxLayout();
            bodies->addWidget(new ReportEmptyState(trKey("reports.workspace.noRecordsFound")));
            bodies->addWidget(new ReportErrorState(QStringLiteral("database is locked"), {}));
            bodies->addWidget(new ReportLoadingState());
            column->addLayout(bodies);
            column->addWidget(new ReportPaginationBar({6, 12, 231, 20, {}}));

            page.resize(1200, 760);
            page.show();
            TestEnv::waitForAnimations();
            const QString file = QStringLiteral("report_kit_%1_%2.png").arg(dark ? "dark" : "light", locale);
            ASSERT_TRUE(page.grab().save(QDir(dir).filePath(file)));
        }
    }
    AppTheme::apply(false, false);
    Localization::instance().setLocale(QStringLiteral("en"));
}
