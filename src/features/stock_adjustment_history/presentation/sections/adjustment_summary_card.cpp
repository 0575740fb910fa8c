#include "features/stock_adjustment_history/presentation/sections/adjustment_summary_card.h"

#include "core/components/desktop_detail_dialog.h"
#include "core/format/currency_formatter.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "features/stock_adjustment_history/presentation/widgets/history_format.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace stock_adjustment_history {

namespace {

class Divider : public QWidget {
public:
    explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppTheme::colors().divider); }
};

}  // namespace

AdjustmentSummaryCard::AdjustmentSummaryCard(const AdjustmentSummaryModel& s, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    rows_ << new DesktopDetailFieldRow(
        trKey("stockAdjustments.itemsAdjusted"),
        trKey("stockAdjustments.skusUnits",
              {{QStringLiteral("skus"), trPlural("stockAdjustments.skusCountLabel", s.skuCount)},
               {QStringLiteral("units"), formatUnits(s.totalIncrease + s.totalDecrease)}}),
        this);
    DesktopDetailFieldRow::Options increase;
    increase.emphasized = true;
    increase.valueColor = ThemeColor(&AppThemeColors::primary);
    rows_ << new DesktopDetailFieldRow(trKey("stockAdjustments.totalIncrease"), formatUnits(s.totalIncrease, true),
                                       increase, this);
    DesktopDetailFieldRow::Options decrease;
    decrease.emphasized = true;
    decrease.valueColor = ThemeColor(&AppThemeColors::error);
    rows_ << new DesktopDetailFieldRow(trKey("stockAdjustments.totalDecrease"), formatUnits(s.totalDecrease), decrease,
                                       this);
    DesktopDetailFieldRow::Options value;
    value.emphasized = true;
    const double delta = s.inventoryValueDelta;
    value.valueColor = delta == 0 ? ThemeColor(&AppThemeColors::onBackground)
                                  : ThemeColor(delta < 0 ? &AppThemeColors::error : &AppThemeColors::primary);
    rows_ << new DesktopDetailFieldRow(trKey("stockAdjustments.inventoryValueDelta"), CurrencyFormatter::format(delta),
                                       value, this);
    for (int i = 0; i < 3; ++i) column->addWidget(rows_[i]);
    column->addSpacing(8);
    column->addWidget(new Divider(this));
    column->addSpacing(8);
    column->addWidget(rows_[3]);
}

QStringList AdjustmentSummaryCard::values() const {
    QStringList texts;
    for (const DesktopDetailFieldRow* row : rows_) texts << row->valueLabel()->text();
    return texts;
}

}  // namespace stock_adjustment_history
