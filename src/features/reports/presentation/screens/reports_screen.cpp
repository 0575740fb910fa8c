#include "features/reports/presentation/screens/reports_screen.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "features/reports/presentation/cubit/profit_report_cubit.h"
#include "features/reports/presentation/cubit/sales_report_cubit.h"
#include "features/reports/presentation/screens/inventory_reports_screen.h"
#include "features/reports/presentation/screens/operations_reports_screen.h"
#include "features/reports/presentation/screens/profit_report_screen.h"
#include "features/reports/presentation/screens/sales_report_screen.h"
#include "features/reports/presentation/widgets/report_workspace.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>

namespace reports {

// One tab of the reports page: its label over a 40 x 2 bar that shows when selected.
class ReportTab : public QWidget {
public:
    ReportTab(QString labelKey, std::function<void()> onTap, QWidget* parent = nullptr)
        : QWidget(parent), labelKey_(std::move(labelKey)), onTap_(std::move(onTap)) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        label_ = new AppLabel({}, AppTextStyles::body());
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 12, 0, 0);
        column->setSpacing(8);
        column->addWidget(label_, 0, Qt::AlignHCenter);
        column->addSpacing(kBarHeight);
        retranslate();
        setSelected(false);
    }

    void retranslate() { label_->setText(trKey(labelKey_)); }

    void setSelected(bool selected) {
        selected_ = selected;
        label_->setTextStyle(AppTextStyles::body().withWeight(selected ? 600 : 400));
        label_->setColor(selected ? ThemeColor(&AppThemeColors::primary)
                                  : ThemeColor(&AppThemeColors::onSurfaceVariant));
        update();
    }
    bool isSelected() const { return selected_; }
    AppLabel* label() const { return label_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
    }

    void paintEvent(QPaintEvent*) override {
        if (!selected_) return;
        QPainter painter(this);
        const QRect bar((width() - kBarWidth) / 2, height() - kBarHeight, kBarWidth, kBarHeight);
        painter.fillRect(bar, AppTheme::colors().primary);
    }

private:
    static constexpr int kBarWidth = 40;
    static constexpr int kBarHeight = 2;

    QString labelKey_;
    std::function<void()> onTap_;
    AppLabel* label_;
    bool selected_ = false;
};

namespace {

// The one-pixel rule between the tabs and the content.
class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::colors().divider);
    }
};

}  // namespace

ReportsScreen::ReportsScreen(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportsScreen"));

    auto* tabRow = new QWidget;
    auto* tabLayout = new QHBoxLayout(tabRow);
    tabLayout->setContentsMargins(24, 0, 24, 0);
    tabLayout->setSpacing(16);
    const char* keys[] = {"reports.tabs.sales", "reports.tabs.profit", "reports.tabs.inventory",
                          "reports.tabs.operations"};
    for (int i = 0; i < 4; ++i) {
        auto* tab = new ReportTab(QString::fromLatin1(keys[i]), [this, i] { selectTab(i); });
        tabs_.append(tab);
        tabLayout->addWidget(tab);
    }
    tabLayout->addStretch(1);

    auto* tabScroll = new QScrollArea;
    tabScroll->setWidget(tabRow);
    tabScroll->setWidgetResizable(true);
    tabScroll->setFrameShape(QFrame::NoFrame);
    tabScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tabScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tabScroll->viewport()->setAutoFillBackground(false);
    tabRow->setAutoFillBackground(false);
    tabScroll->setFixedHeight(tabRow->sizeHint().height());

    // Every report is built now: each screen creates its holder's first load when it is
    // made, and the stack keeps them all alive while only one is shown.
    auto& registry = serviceLocator();
    stack_ = new QStackedWidget;
    stack_->addWidget(
        new SalesReportScreen(std::make_shared<SalesReportCubit>(registry.get<SalesReportLocalDatasource>())));
    stack_->addWidget(
        new ProfitReportScreen(std::make_shared<ProfitReportCubit>(registry.get<ProfitReportLocalDatasource>())));
    stack_->addWidget(new InventoryReportsScreen);
    stack_->addWidget(new OperationsReportsScreen);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(tabScroll);
    column->addWidget(new Divider);
    column->addWidget(stack_, 1);

    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { retranslate(); });
    render();
}

void ReportsScreen::selectTab(int index) {
    if (index < 0 || index >= tabs_.size()) return;
    selected_ = index;
    render();
}

QWidget* ReportsScreen::tab(int index) const { return tabs_.value(index); }
QWidget* ReportsScreen::child(int index) const { return stack_->widget(index); }

SalesReportScreen* ReportsScreen::salesReport() const { return static_cast<SalesReportScreen*>(stack_->widget(sales)); }

ProfitReportScreen* ReportsScreen::profitReport() const {
    return static_cast<ProfitReportScreen*>(stack_->widget(profit));
}

InventoryReportsScreen* ReportsScreen::inventoryReports() const {
    return static_cast<InventoryReportsScreen*>(stack_->widget(inventory));
}

OperationsReportsScreen* ReportsScreen::operationsReports() const {
    return static_cast<OperationsReportsScreen*>(stack_->widget(operations));
}

void ReportsScreen::retranslate() {
    for (ReportTab* tab : tabs_) tab->retranslate();
}

void ReportsScreen::render() {
    for (int i = 0; i < tabs_.size(); ++i) tabs_[i]->setSelected(i == selected_);
    stack_->setCurrentIndex(selected_);
}

}  // namespace reports
