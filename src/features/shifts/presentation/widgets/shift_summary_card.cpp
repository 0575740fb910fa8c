#include "features/shifts/presentation/widgets/shift_summary_card.h"

#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/localization/user_names.h"
#include "core/state/effective_settings.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace shifts {

ShiftSummaryCard::ShiftSummaryCard(std::function<void()> openPanel, QWidget* parent) : QWidget(parent) {
    auto* inner = new QWidget;
    auto* row = new QHBoxLayout(inner);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(14);
    row->addWidget(new MaterialIconView(QStringLiteral("point_of_sale"), 28, ThemeColor(&AppThemeColors::primary)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* title = new AppLabel(trKey("shifts.panel.title"), AppTextStyles::title());
    status_ = new AppLabel(QString(), AppTextStyles::bodySmall());
    status_->setMaxLines(0);
    status_->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    expected_ = new AppLabel(QString(), AppTextStyles::body().withWeight(700));
    texts->addWidget(title);
    texts->addWidget(status_);
    texts->addWidget(expected_);
    row->addLayout(texts, 1);
    button_ = new SecondaryButton(trKey("shifts.card.openPanel"), std::move(openPanel), QStringLiteral("open_in_new"));
    row->addWidget(button_, 0, Qt::AlignVCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AppCard(inner));
    setState(ShiftState{});
}

void ShiftSummaryCard::setState(const ShiftState& state) {
    if (state.status == ShiftStatus::loading) {
        status_->setText(trKey("shifts.panel.loading"));
        expected_->hide();
        return;
    }
    if (!state.open) {
        status_->setText(trKey("shifts.panel.noShift"));
        expected_->hide();
        return;
    }
    const Shift& shift = state.open->shift;
    status_->setText(
        trKey("shifts.panel.openSince",
              {{QStringLiteral("time"), QChar(0x2068) + DateTimeFormat::dateTime(shift.openedAt) + QChar(0x2069)},
               {QStringLiteral("name"), UserNames::shown(shift.openedBy)}}));
    const ShiftFigures& f = state.open->figures;
    const QString amount = EffectiveSettings::current().blindCount
                               ? trKey("shifts.panel.hiddenUntilCounted")
                               : QChar(0x2068) + CurrencyFormatter::format(f.money(f.expectedCash())) + QChar(0x2069);
    expected_->setText(trKey("shifts.card.expected", {{QStringLiteral("amount"), amount}}));
    expected_->show();
}

}  // namespace shifts
