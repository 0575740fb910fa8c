#include "features/reports/presentation/widgets/report_chart_card.h"

#include "core/localization/localization.h"
#include "core/widgets/app_label.h"
#include "features/reports/presentation/widgets/report_panel.h"
#include "features/reports/presentation/widgets/report_states.h"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace reports {

ReportChartCard::ReportChartCard(const QString& title, QWidget* trailing, QWidget* chart, bool isLoading, bool isEmpty,
                                 int height, QWidget* parent)
    : QWidget(parent), chart_(chart) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = makeReportPanel(this);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);
    auto* titleRow = new QHBoxLayout();
    title_ = new AppLabel(title, AppTextStyles::title().withSize(14), panel);
    title_->setColor(&AppThemeColors::onSurface);
    titleRow->addWidget(title_, 1);
    if (trailing) titleRow->addWidget(trailing);
    column->addLayout(titleRow);
    box_ = new QWidget(panel);
    box_->setFixedHeight(height);
    stack_ = new QStackedLayout(box_);
    stack_->setContentsMargins(0, 0, 0, 0);
    loading_ = new ReportLoadingState(box_);
    empty_ = new ReportEmptyState(trKey("reports.workspace.noDataForPeriod"), box_);
    stack_->addWidget(loading_);
    stack_->addWidget(empty_);
    if (chart_) stack_->addWidget(chart_);
    column->addWidget(box_);
    connect(&Localization::instance(), &Localization::localeChanged, this,
            [this] { empty_->setMessage(trKey("reports.workspace.noDataForPeriod")); });
    setState(isLoading, isEmpty);
}

void ReportChartCard::setTitle(const QString& title) { title_->setText(title); }

void ReportChartCard::setState(bool isLoading, bool isEmpty) {
    if (isLoading) {
        body_ = Body::loading;
        stack_->setCurrentWidget(loading_);
    } else if (isEmpty || !chart_) {
        body_ = Body::empty;
        stack_->setCurrentWidget(empty_);
    } else {
        body_ = Body::chart;
        stack_->setCurrentWidget(chart_);
    }
}

}  // namespace reports
