#include "features/purchasing/presentation/screens/reorder_screen.h"

#include "core/admin_auth/admin_protected_value.h"
#include "core/dependency_injection/service_locator.h"
#include "core/format/currency_formatter.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/page_header.h"
#include "features/purchasing/data/datasources/purchase_order_datasource.h"
#include "features/purchasing/domain/rules/order_drafts.h"
#include "features/purchasing/presentation/cubit/reorder_cubit.h"

#include <QCoro/QCoroFuture>
#include <QPointer>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace purchasing {

namespace {

QString t(const char* key) { return trKey(QString::fromLatin1(key)); }
QString number(double value, int decimals) { return CurrencyFormatter::formatNumber(value, decimals); }

}  // namespace

ReorderScreen::ReorderScreen(QWidget* parent)
    : ReorderScreen(serviceLocator().get<ReorderDatasource>(), serviceLocator().get<PurchaseOrderDatasource>(),
                    parent) {}

ReorderScreen::ReorderScreen(std::shared_ptr<ReorderDatasource> datasource,
                             std::shared_ptr<PurchaseOrderDatasource> orders, QWidget* parent)
    : QWidget(parent), orders_(std::move(orders)) {
    setObjectName(QStringLiteral("ReorderScreen"));
    cubit_ = new ReorderCubit(std::move(datasource), {}, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(12);
    drafts_ = new PrimaryButton(
        QString(), [this] { createDrafts(); }, QStringLiteral("note_add"), this);
    header_ = new PageHeader(QString(), QString(), {drafts_}, nullptr, this);
    column->addWidget(header_);
    auto* choices = new QHBoxLayout;
    periodLabel_ = new AppLabel(QString(), AppTextStyles::body(), this);
    period_ = new QSpinBox(this);
    period_->setObjectName(QStringLiteral("ReorderPeriod"));
    period_->setRange(1, 365);
    period_->setValue(30);
    targetLabel_ = new AppLabel(QString(), AppTextStyles::body(), this);
    target_ = new QSpinBox(this);
    target_->setObjectName(QStringLiteral("ReorderTarget"));
    target_->setRange(1, 365);
    target_->setValue(14);
    choices->addWidget(periodLabel_);
    choices->addWidget(period_);
    choices->addSpacing(24);
    choices->addWidget(targetLabel_);
    choices->addWidget(target_);
    choices->addStretch(1);
    column->addLayout(choices);
    empty_ = new AppLabel(QString(), AppTextStyles::body(), this);
    column->addWidget(empty_);
    table_ = new QTableWidget(this);
    table_->setObjectName(QStringLiteral("ReorderTable"));
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setShowGrid(false);
    table_->setColumnCount(8);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    column->addWidget(table_, 1);

    connect(period_, &QSpinBox::valueChanged, this, [this] { reload(); });
    connect(target_, &QSpinBox::valueChanged, this, [this] { reload(); });
    connect(cubit_, &CubitBase::stateChanged, this, [this] { render(); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] {
        retranslate();
        render();
    });
    AdminProtection::watch(this, [this] { render(); });
    retranslate();
    reload();
}

ReorderScreen::~ReorderScreen() { cubit_->close(); }

void ReorderScreen::reload() { cubit_->load(period_->value(), target_->value()); }

void ReorderScreen::retranslate() {
    header_->setTitle(t("reorder.title"));
    header_->setSubtitle(t("reorder.subtitle"));
    drafts_->setLabel(t("reorder.createDrafts"));
    periodLabel_->setText(t("reorder.period"));
    targetLabel_->setText(t("reorder.target"));
    period_->setSuffix(QLatin1Char(' ') + t("reorder.daysUnit"));
    target_->setSuffix(QLatin1Char(' ') + t("reorder.daysUnit"));
    table_->setHorizontalHeaderLabels({t("reorder.columns.product"), t("reorder.columns.sku"),
                                       t("reorder.columns.stock"), t("reorder.columns.minimum"),
                                       t("reorder.columns.perDay"), t("reorder.columns.daysLeft"),
                                       t("reorder.columns.suggested"), t("reorder.columns.cost")});
}

QCoro::Task<int> ReorderScreen::createDrafts() {
    QPointer<ReorderScreen> self(this);
    const QList<OrderInput> drafts = draftsFrom(cubit_->state().suggestions);
    if (drafts.isEmpty()) {
        AppSnackBar::showError(this, t("reorder.noDrafts"));
        co_return 0;
    }
    if (creating_) co_return 0;
    creating_ = true;
    drafts_->setEnabled(false);
    auto writing = orders_->createDrafts(drafts);
    const auto result = co_await writing;
    if (!self) co_return 0;
    creating_ = false;
    drafts_->setEnabled(true);
    if (result.isFailure()) {
        AppSnackBar::showError(this, t("purchaseOrders.errors.failed"));
        co_return 0;
    }
    const int made = static_cast<int>(result.data().size());
    AppSnackBar::showSuccess(this, trPlural("reorder.draftsCreated", made));
    co_return made;
}

void ReorderScreen::render() {
    const ReorderState& state = cubit_->state();
    table_->setRowCount(0);
    empty_->setVisible(state.status != ReorderStatus::loading && state.suggestions.isEmpty());
    empty_->setText(state.status == ReorderStatus::failure ? t("reorder.failed") : t("reorder.nothingLow"));
    QString group = QStringLiteral("\x01");
    for (const ReorderSuggestion& s : state.suggestions) {
        if (s.supplierId != group) {
            group = s.supplierId;
            const int row = table_->rowCount();
            table_->insertRow(row);
            auto* title = new QTableWidgetItem(s.supplierId.isEmpty() ? t("reorder.noSupplier") : s.supplierName);
            QFont bold = title->font();
            bold.setBold(true);
            title->setFont(bold);
            table_->setItem(row, 0, title);
            table_->setSpan(row, 0, 1, table_->columnCount());
        }
        const int row = table_->rowCount();
        table_->insertRow(row);
        const QString cost = AdminProtection::money(s.lastCost);
        const QStringList cells{s.productName,
                                s.sku,
                                number(s.stock, 3),
                                number(s.minimum, 3),
                                number(s.figures.averageDailySales, 2),
                                s.figures.daysLeft ? number(*s.figures.daysLeft, 1) : QStringLiteral("—"),
                                number(s.figures.suggested, 0),
                                cost};
        for (int c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c >= 2) item->setTextAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            table_->setItem(row, c, item);
        }
    }
}

}  // namespace purchasing
