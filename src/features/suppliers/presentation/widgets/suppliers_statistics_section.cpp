#include "features/suppliers/presentation/widgets/suppliers_statistics_section.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The shared card in the theme of the widget it is painted for.
AppDecorations::CardOptions cardOptions(const QWidget* context) {
    AppDecorations::CardOptions options;
    options.context = context;
    return options;
}

// A small rounded label after a figure.
AppLabel* badge(const QString& text, QWidget* parent) {
    auto* label = new AppLabel(text, AppTextStyles::caption(), parent);
    label->setColor(&AppThemeColors::successSoftForeground);
    label->setAutoFillBackground(false);
    return label;
}

}  // namespace

SupplierStatisticsCard::SupplierStatisticsCard(const QString& title, const QString& icon, const QString& subtitle,
                                               const QString& badgeText, QWidget* parent)
    : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box =
        new DecoratedBox([](const DecoratedBox& self) { return AppDecorations::card(cardOptions(&self)); }, this);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(4);
    auto* top = new QHBoxLayout;
    auto* titleLabel = new AppLabel(title.toUpper(), AppTextStyles::caption(), box);
    titleLabel->setColor(&AppThemeColors::onSurfaceMuted);
    top->addWidget(titleLabel, 1);
    auto* tile = new DecoratedBox(
        [](const DecoratedBox&) { return AppDecorations::iconBadge(AppTheme::colors().primary); }, box);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(6, 6, 6, 6);
    tileLayout->addWidget(new MaterialIconView(icon, 16, &AppThemeColors::primary, tile));
    tile->setFixedSize(28, 28);
    top->addWidget(tile, 0, Qt::AlignTop);
    column->addLayout(top);
    auto* valueRow = new QHBoxLayout;
    valueRow->setSpacing(8);
    value_ = new AppLabel(QString(), AppTextStyles::headline().withSize(26).withWeight(700), box);
    valueRow->addWidget(value_);
    if (!badgeText.isEmpty()) {
        auto* pill = new DecoratedBox(
            [](const DecoratedBox&) { return AppDecorations::tagPill(AppTheme::colors().successSoftBackground); }, box);
        auto* pillLayout = new QHBoxLayout(pill);
        pillLayout->setContentsMargins(8, 2, 8, 2);
        pillLayout->addWidget(badge(badgeText, pill));
        valueRow->addWidget(pill, 0, Qt::AlignVCenter);
    }
    valueRow->addStretch(1);
    column->addLayout(valueRow);
    auto* sub = new AppLabel(subtitle, AppTextStyles::bodySmall(), box);
    sub->setColor(&AppThemeColors::onSurfaceMuted);
    column->addWidget(sub);
}

void SupplierStatisticsCard::setValue(const QString& value) { value_->setText(value); }

QString SupplierStatisticsCard::value() const { return value_->text(); }

QString SuppliersStatisticsSection::lastChangeText(const QList<SupplierModel>& suppliers, const QDateTime& now) {
    if (suppliers.isEmpty()) return QStringLiteral("\u2014");
    QDateTime latest = suppliers.front().updatedAt;
    for (const SupplierModel& supplier : suppliers) latest = std::max(latest, supplier.updatedAt);
    const qint64 minutes = latest.secsTo(now) / 60;
    if (minutes < 60) return trPlural("suppliers.minutesAgo", minutes);
    const qint64 hours = minutes / 60;
    if (hours > 23) return trPlural("suppliers.daysAgo", hours / 24);
    return trPlural("suppliers.hoursAgo", hours);
}

SuppliersStatisticsSection::SuppliersStatisticsSection(std::shared_ptr<SuppliersCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setSpacing(12);
    cards_[0] = new SupplierStatisticsCard(trKey("suppliers.totalSuppliers"), QStringLiteral("storefront"),
                                           trKey("suppliers.registeredInSystem"), trKey("suppliers.steady"), this);
    cards_[1] = new SupplierStatisticsCard(trKey("suppliers.showing"), QStringLiteral("filter_list"),
                                           trKey("suppliers.matchingFilter"), QString(), this);
    cards_[2] = new SupplierStatisticsCard(trKey("suppliers.lastUpdatedLabel"), QStringLiteral("update"),
                                           trKey("suppliers.mostRecentChange"), QString(), this);
    arrange(width());
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

void SuppliersStatisticsSection::render() {
    const SuppliersState& s = cubit_->state();
    bool sameList = s.suppliers.size() == shownList_.size();
    for (qsizetype i = 0; sameList && i < s.suppliers.size(); ++i) sameList = s.suppliers[i].sameValues(shownList_[i]);
    if (sameList && s.filteredSuppliers.size() == shownMatching_) return;
    shownList_ = s.suppliers;
    shownMatching_ = s.filteredSuppliers.size();
    cards_[0]->setValue(QString::number(s.suppliers.size()));
    cards_[1]->setValue(QString::number(s.filteredSuppliers.size()));
    cards_[2]->setValue(lastChangeText(s.suppliers, QDateTime::currentDateTime()));
}

void SuppliersStatisticsSection::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(event->size().width());
}

void SuppliersStatisticsSection::arrange(int width) {
    const int columns = width >= 600 ? 3 : 1;
    const qreal ratio = width >= 1000 ? 2.4 : (width >= 600 ? 2.2 : 4.2);
    const int cellWidth = (width - (columns - 1) * grid_->horizontalSpacing()) / columns;
    const int height = std::max(96, int(std::lround(cellWidth / ratio)));
    for (SupplierStatisticsCard* card : cards_) card->setFixedHeight(std::min(height, 140));
    if (columns == columns_) return;
    columns_ = columns;
    for (SupplierStatisticsCard* card : cards_) grid_->removeWidget(card);
    for (int i = 0; i < 3; ++i) grid_->addWidget(cards_[i], columns == 3 ? 0 : i, columns == 3 ? i : 0);
}
