#include "features/sale_history/presentation/widgets/sales_filters_bar.h"

#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/widgets/filter_dropdown.h"
#include "core/widgets/sale_origin_filters.h"
#include "core/widgets/wrap_layout.h"
#include "features/sale_history/data/datasources/sale_history_datasource.h"
#include "features/sale_history/presentation/cubit/sales_history_cubit.h"
#include "features/sale_history/presentation/widgets/sale_search_field.h"
#include "features/sale_history/presentation/widgets/sale_view_helpers.h"

#include <QPainter>

namespace sale_history {

namespace {

constexpr int kAllMethods = -1;

QList<DropdownItem> dateItems() {
    const std::pair<DateRangeFilter, const char*> entries[] = {
        {DateRangeFilter::today, "sales.dateToday"},         {DateRangeFilter::yesterday, "sales.dateYesterday"},
        {DateRangeFilter::last7Days, "sales.dateLast7Days"}, {DateRangeFilter::thisMonth, "sales.dateThisMonth"},
        {DateRangeFilter::custom, "sales.dateCustomRange"},
    };
    QList<DropdownItem> items;
    for (const auto& [value, key] : entries) items.append({QVariant(static_cast<int>(value)), trKey(key)});
    return items;
}

QList<DropdownItem> paymentItems() {
    QList<DropdownItem> items{{QVariant(kAllMethods), trKey("sales.paymentAll")}};
    for (PaymentMethod method : {PaymentMethod::cash, PaymentMethod::card, PaymentMethod::mixed})
        items.append({QVariant(static_cast<int>(method)), paymentLabel(method)});
    return items;
}

DropdownItem itemWithId(const QList<DropdownItem>& items, int id) {
    for (const DropdownItem& item : items)
        if (item.id.toInt() == id) return item;
    return items.first();
}

}  // namespace

SalesFiltersBar::SalesFiltersBar(std::shared_ptr<SalesHistoryCubit> cubit, const ActiveFilters& filters,
                                 QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    auto* layout = new WrapLayout(this, 12, 12);
    layout->setContentsMargins(16, 16, 16, 16);
    auto weak = std::weak_ptr<SalesHistoryCubit>(cubit_);

    search_ = new SaleSearchField(
        [weak](const QString& text) {
            if (auto cubit = weak.lock()) cubit->search(text);
        },
        this);
    search_->setFixedWidth(300);
    search_->setText(filters.searchQuery);
    layout->addWidget(search_);

    FilterDropdown::Options date;
    date.icon = QStringLiteral("calendar_today");
    date.label = trKey("sales.dateTimeLabel");
    date.items = dateItems();
    date.maxWidth = 250;
    date.onChanged = [weak](const std::optional<DropdownItem>& item) {
        // The menu's own clear entry has no date filter to go back to.
        if (!item) return;
        if (auto cubit = weak.lock()) cubit->setDateRangeFilter(static_cast<DateRangeFilter>(item->id.toInt()));
    };
    date_ = new FilterDropdown(date, this);
    layout->addWidget(date_);

    FilterDropdown::Options payment;
    payment.icon = QStringLiteral("payments");
    payment.label = trKey("sales.paymentMethodLabel");
    payment.items = paymentItems();
    payment.maxWidth = 320;
    payment.onChanged = [weak](const std::optional<DropdownItem>& item) {
        auto cubit = weak.lock();
        if (!cubit) return;
        if (!item || item->id.toInt() == kAllMethods)
            cubit->setPaymentMethod(std::nullopt);
        else
            cubit->setPaymentMethod(static_cast<PaymentMethod>(item->id.toInt()));
    };
    payment_ = new FilterDropdown(payment, this);
    layout->addWidget(payment_);

    SaleOriginFilters::Options origin;
    auto datasource = cubit_->datasource();
    origin.loadTills = [datasource] { return datasource->getTills(); };
    origin.loadShifts = [datasource](QString tillId, int limit) {
        return datasource->getShifts(std::move(tillId), limit);
    };
    origin.onChanged = [weak](const SaleOrigin& chosen) {
        if (auto cubit = weak.lock()) cubit->setOrigin(chosen);
    };
    origin.origin = filters.origin;
    origin_ = new SaleOriginFilters(origin, this);
    layout->addWidget(origin_->tillDropdown());
    layout->addWidget(origin_->shiftDropdown());

    reset_ = new TextActionButton(QStringLiteral("refresh"), trKey("sales.resetFilters"),
                                  ThemeColor(&AppThemeColors::primary), this);
    connect(reset_, &QAbstractButton::clicked, this, [this] {
        search_->setText(QString());
        cubit_->resetFilters();
    });
    layout->addWidget(reset_);
    setFilters(filters);
}

void SalesFiltersBar::setFilters(const ActiveFilters& filters) {
    search_->setText(filters.searchQuery);
    date_->setSelected(itemWithId(date_->items(), static_cast<int>(filters.dateRangeFilter)));
    payment_->setSelected(
        itemWithId(payment_->items(), filters.paymentMethod ? static_cast<int>(*filters.paymentMethod) : kAllMethods));
    origin_->setOrigin(filters.origin);
    reset_->setVisible(filters.hasActiveFilters());
}

void SalesFiltersBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintBoxDecoration(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cardDecoration(this));
}

}  // namespace sale_history
