#include "features/dashboard/presentation/screens/dashboard_screen.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/dependency_injection/service_locator.h"
#include "core/documents/document_actions.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/bidi_text.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/navigation/home_cubit.h"
#include "core/startup/after_paint.h"
#include "core/startup/startup_marks.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/desktop_scrollable_table.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/page_header.h"
#include "features/dashboard/data/models/shortcut_records.h"
#include "features/dashboard/data/repositories/dashboard_repository.h"
#include "features/dashboard/presentation/charts/dashboard_charts.h"
#include "features/dashboard/presentation/cubit/dashboard_cubit.h"
#include "features/dashboard/presentation/sections/business_insights_card.h"
#include "features/dashboard/presentation/sections/quick_actions_section.h"
#include "features/dashboard/presentation/sections/summary_cards.h"
#include "features/dashboard/presentation/tables/dashboard_tables.h"
#include "features/dashboard/presentation/widgets/dashboard_components.h"
#include "features/dashboard/presentation/widgets/dashboard_documents.h"
#include "features/shifts/presentation/dialogs/shift_dialogs.h"
#include "features/shifts/presentation/widgets/shift_summary_card.h"

#include <QDate>
#include <QHBoxLayout>
#include <QHash>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <QVBoxLayout>
#include <utility>

#include <memory>

namespace dashboard {

namespace {

constexpr int kGap = 24;

QWidget* makeErrorBanner(const QString& message, std::function<void()> onRetry) {
    auto* box = new DecoratedBox([](const DecoratedBox&) {
        const AppThemeColors& colors = AppTheme::colors();
        BoxDecoration decoration;
        decoration.fill = withOpacity(colors.errorContainer, 0.3);
        decoration.border = colors.error;
        decoration.radii = CornerRadii::all(12);
        return decoration;
    });
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(new MaterialIconView(QStringLiteral("error_outline"), 20, ThemeColor(&AppThemeColors::error)));
    auto* text = new AppLabel(message, DashboardText::bodySmall().withSize(13));
    text->setColor(ThemeColor(&AppThemeColors::error));
    text->setMaxLines(2);
    row->addWidget(text, 1);
    row->addWidget(
        new DashboardTextButton(trKey("sales.tryAgain"), ThemeColor(&AppThemeColors::error), std::move(onRetry)));
    return box;
}

QWidget* sideBySide(QWidget* first, int firstParts, QWidget* second, int secondParts) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    layout->addWidget(first, firstParts, Qt::AlignTop);
    layout->addWidget(second, secondParts, Qt::AlignTop);
    return row;
}

QWidget* stacked(const QList<QWidget*>& widgets) {
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kGap);
    for (QWidget* widget : widgets) layout->addWidget(widget);
    return column;
}

}  // namespace

DashboardScreen::DashboardScreen(std::shared_ptr<HomeCubit> home, QWidget* parent)
    : QWidget(parent), home_(std::move(home)), scroll_(new QScrollArea(this)) {
    cubit_ = std::make_shared<DashboardCubit>(serviceLocator().get<DashboardRepository>());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(scroll_);
    narrow_ = isNarrow(width());

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] { render(); });
    CurrencyFormatter::onChange(this, [this] { render(); });
    DateTimeFormat::onChange(this, [this] { render(); });
    AppTheme::onChange(this, [this] { render(); });
    if (serviceLocator().isRegistered<shifts::ShiftDatasource>()) {
        shift_ = std::make_shared<shifts::ShiftCubit>(serviceLocator().get<shifts::ShiftDatasource>());
        connect(shift_.get(), &CubitBase::stateChanged, this, [this] {
            if (shiftCard_) shiftCard_->setState(shift_->state());
        });
        connect(&EffectiveSettings::instance(), &EffectiveSettings::changed, this, [this] {
            if (shiftCard_) shiftCard_->setState(shift_->state());
        });
        shift_->load();
    }
    cubit_->loadDashboard();
    render();
}

DashboardScreen::~DashboardScreen() {
    cubit_->close();
    if (shift_) shift_->close();
}

QCoro::Task<> DashboardScreen::openShiftPanel() {
    QPointer<DashboardScreen> self(this);
    auto shown = shifts::showShiftPanel(window(), serviceLocator().get<shifts::ShiftDatasource>());
    co_await shown;
    if (self && shift_) shift_->load();
}

void DashboardScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (isNarrow(event->size().width()) != narrow_) {
        narrow_ = isNarrow(event->size().width());
        render();
    }
}

void DashboardScreen::quickAction(const QuickAction& action) {
    if (!home_) return;
    if (action.id == QLatin1String("new_sale"))
        home_->openNewSale();
    else if (action.id == QLatin1String("new_stock_entry"))
        home_->openStockEntryForCreate();
    else if (action.id == QLatin1String("add_product"))
        home_->openProductsForCreate();
    else if (action.id == QLatin1String("view_inventory"))
        home_->openProductList();
}

QMenu* DashboardScreen::exportMenu() const { return exportMenu_; }

QCoro::Task<> DashboardScreen::handleExport() {
    if (exporting_) co_return;
    exporting_ = true;
    QPointer<DashboardScreen> self(this);
    auto asking = showAdminPasswordDialog(this);
    const bool verified = co_await asking;
    if (!self) co_return;
    exporting_ = false;
    if (!verified || !export_) co_return;
    if (exportMenu_) exportMenu_->deleteLater();
    exportMenu_ = new QMenu(this);
    exportMenu_->setObjectName(QStringLiteral("DashboardExportMenu"));
    exportMenu_->setAttribute(Qt::WA_DeleteOnClose);
    connect(exportMenu_->addAction(trKey("documents.savePdf")), &QAction::triggered, this,
            [this] { exportAs(ExportFormat::pdf); });
    connect(exportMenu_->addAction(trKey("documents.asExcel")), &QAction::triggered, this,
            [this] { exportAs(ExportFormat::excel); });
    Documents::popUnder(exportMenu_, export_);
}

QString DashboardScreen::todayText(const QDate& day) {
    return trKey("dashboard.header.today", {{QStringLiteral("day"), displayLocale().dayName(day.dayOfWeek())},
                                            {QStringLiteral("date"), BidiText::isolated(DateTimeFormat::date(day))}});
}

QCoro::Task<bool> DashboardScreen::exportAs(ExportFormat format) {
    const DashboardState state = cubit_->state();
    const QDate today = state.day.isValid() ? state.day : QDate::currentDate();
    const QString name = DashboardDocuments::fileName(today);
    const QString what = QStringLiteral("Dashboard export");
    if (format == ExportFormat::pdf) {
        auto saving = Documents::deliver(this, DashboardDocuments::printable(state, today), name,
                                         Documents::PaperChoice::pdf, what);
        co_return co_await saving;
    }
    QPointer<DashboardScreen> self(this);
    QString failure;
    bool done = false;
    try {
        auto writing = ReportExportService::exportWorkbook(this, name, DashboardDocuments::sheets(state, today));
        done = co_await writing;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!failure.isEmpty()) {
        DebugLogger::log(what + QStringLiteral(" failed: ") + failure);
        if (self) AppSnackBar::showError(self, trKey("documents.exportFailed", {{QStringLiteral("error"), failure}}));
    }
    co_return done;
}

namespace {

// Nested layouts may give a bar its range only after the first pass of events; a position
// set before then would be clamped and lost.
const char* const kRestoringTo = "restoringTo";

void restoreWhenReachable(QScrollBar* bar, int value) {
    if (value <= bar->maximum()) {
        bar->setValue(value);
        return;
    }
    bar->setProperty(kRestoringTo, value);
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(bar, &QScrollBar::rangeChanged, bar, [bar, value, waiting](int, int max) {
        if (value > max) return;
        QObject::disconnect(*waiting);
        bar->setProperty(kRestoringTo, QVariant());
        bar->setValue(value);
    });
}

// Where the reader left a bar: a position still waiting to be put back counts as theirs.
int positionOf(const QScrollBar* bar) {
    const QVariant restoring = bar->property(kRestoringTo);
    return restoring.isValid() ? restoring.toInt() : bar->value();
}

}  // namespace

// The whole page follows every state, as the sections are cheap to build; the painted
// low-stock rows keep a long list cheap too.
void DashboardScreen::render() {
    const DashboardState& state = cubit_->state();
    // Each table's sideways position, by the table's name; a page without the table (while
    // it loads) keeps the last one, as does a page built again before its own were put back.
    if (!restoring_) {
        down_ = positionOf(scroll_->verticalScrollBar());
        if (content_) {
            for (const DesktopScrollableTable* table : content_->findChildren<DesktopScrollableTable*>())
                if (const QScrollBar* bar = table->horizontalScrollBar())
                    sideways_.insert(table->objectName(), positionOf(bar));
        }
    }
    HomeCubit* home = home_.get();

    auto* page = new QWidget;
    auto* centre = new QHBoxLayout(page);
    centre->setContentsMargins(kGap, kGap, kGap, kGap);
    auto* body = new QWidget;
    body->setMaximumWidth(1200);
    centre->addWidget(body, 1);
    centre->addStretch(0);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kGap);

    // Header: title, subtitle, the two actions, and today's date in the interface language.
    refresh_ = new SecondaryButton(
        trKey("dashboard.header.refresh"), [cubit = cubit_] { cubit->refresh(); }, QStringLiteral("refresh"));
    refresh_->setLoading(state.isLoading);
    export_ = new SecondaryButton(
        trKey("dashboard.header.export"), [this] { handleExport(); }, QStringLiteral("download"));
    auto* actions = new QWidget;
    auto* actionsRow = new QHBoxLayout(actions);
    actionsRow->setContentsMargins(0, 0, 0, 0);
    actionsRow->setSpacing(8);
    actionsRow->addWidget(refresh_);
    actionsRow->addWidget(export_);
    auto* headerBlock = new QWidget;
    auto* headerColumn = new QVBoxLayout(headerBlock);
    headerColumn->setContentsMargins(0, 0, 0, 0);
    headerColumn->setSpacing(0);
    headerColumn->addWidget(
        new PageHeader(trKey("dashboard.header.title"), trKey("dashboard.header.subtitle"), {actions}));
    const QLocale locale = displayLocale();
    const QDate today = QDate::currentDate();
    auto* date = new AppLabel(DashboardScreen::todayText(today), DashboardText::bodySmall().withSize(13));
    date->setColor(ThemeColor(&AppThemeColors::onSurfaceVariant));
    headerColumn->addWidget(date);
    column->addWidget(headerBlock);

    banner_ = nullptr;
    if (state.errorMessage) {
        banner_ = makeErrorBanner(*state.errorMessage, [cubit = cubit_] { cubit->loadDashboard(); });
        column->addWidget(banner_);
    }

    column->addWidget(new QuickActionsSection([this](const QuickAction& action) { quickAction(action); }));
    if (shift_) {
        shiftCard_ = new shifts::ShiftSummaryCard([this] { openShiftPanel(); });
        shiftCard_->setState(shift_->state());
        column->addWidget(shiftCard_);
    }
    column->addWidget(new SummaryCardsSection(state.summary, state.isLoading));

    auto* sales = new SalesChartCard(state.weeklyRevenue, state.isLoading);
    auto* orders = new OrdersChartCard(state.weeklyOrders, state.isLoading);
    column->addWidget(narrow_ ? stacked({sales, orders}) : sideBySide(sales, 1, orders, 1));

    auto* topSellers = new TopSellingSection(state.topSellingProducts, state.isLoading, [home] {
        if (home) home->openProductList();
    });
    // The reports page stands for the insights' report.
    auto* insights = new BusinessInsightsCard(state.businessInsights, [home] {
        if (home) home->navigate(HomeDestination::reports);
    });
    QList<QWidget*> side;
    if (state.summary) side << new InventoryValueCard(*state.summary);
    side << insights;
    if (narrow_) {
        column->addWidget(stacked(QList<QWidget*>{topSellers} + side));
    } else {
        column->addWidget(sideBySide(topSellers, 3, stacked(side), 2));
    }

    column->addWidget(
        new LowStockSection(state.lowStockProducts, state.isLoading, [home](const LowStockProductRef& product) {
            if (home) home->restock(dashboard::toRestockProduct(product));
        }));

    auto* recentSales = new RecentSalesSection(
        state.recentSales, state.isLoading,
        [home](const RecentSaleRef& sale) {
            if (home) home->selectSale(dashboard::toSaleModel(sale));
        },
        [home] {
            if (home) home->navigate(HomeDestination::salesHistory);
        });
    auto* recentEntries = new RecentStockEntriesSection(
        state.recentStockEntries, state.isLoading,
        [home](const RecentStockEntryRef& entry) {
            if (home) home->selectEntry(dashboard::toStockEntryModel(entry));
        },
        [home] {
            if (home) home->navigate(HomeDestination::stockReceipts);
        });
    column->addWidget(narrow_ ? stacked({recentSales, recentEntries}) : sideBySide(recentSales, 3, recentEntries, 2));
    column->addStretch(1);

    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(page);
    makeScrollAreaTransparent(scroll_);
    content_ = page;
    if (old) old->deleteLater();
    // A start's moments for startup_bench: the first data, then its first page painted.
    if (!state.isLoading && !std::exchange(dataMarked_, true)) StartupMarks::mark("home-data");
    if (dataMarked_ && !homeMarked_ && StartupMarks::enabled()) {
        afterNextPaint(page, [this] {
            if (!std::exchange(homeMarked_, true)) StartupMarks::mark("home");
        });
    }
    // Once the new page is laid out, the reader stays where they were, down and sideways.
    restoring_ = true;
    QTimer::singleShot(0, scroll_, [this, page = QPointer<QWidget>(page)] {
        // `this` owns the page, so it is there too; a newer page has its own restore on the way
        if (!page || page != content_) return;
        restoring_ = false;
        restoreWhenReachable(scroll_->verticalScrollBar(), down_);
        for (DesktopScrollableTable* table : page->findChildren<DesktopScrollableTable*>()) {
            QScrollBar* tableBar = table->horizontalScrollBar();
            const auto kept = sideways_.constFind(table->objectName());
            if (tableBar && kept != sideways_.constEnd()) restoreWhenReachable(tableBar, *kept);
        }
    });
}

}  // namespace dashboard
