#include "features/shifts/presentation/widgets/shift_strip.h"

#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "features/shifts/presentation/dialogs/shift_dialogs.h"

#include <QHBoxLayout>
#include <QPointer>

namespace shifts {

ShiftStrip::ShiftStrip(std::shared_ptr<ShiftDatasource> datasource, QWidget* parent)
    : QWidget(parent), datasource_(datasource), cubit_(std::make_shared<ShiftCubit>(std::move(datasource))) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(10);
    message_ = new AppLabel(trKey("pos.shift.needed"), AppTextStyles::body().withWeight(600));
    message_->setMaxLines(0);
    message_->setColor(AppThemeColors::Role(&AppThemeColors::error));
    open_ = new PrimaryButton(
        trKey("shifts.panel.open"), [this] { openPanel(); }, QStringLiteral("lock_open"), this);
    row->addWidget(message_, 1);
    row->addWidget(open_);
    connect(cubit_.get(), &CubitBase::stateChanged, this, &ShiftStrip::render);
    connect(&EffectiveSettings::instance(), &EffectiveSettings::changed, this, &ShiftStrip::render);
    hide();
    refresh();
}

ShiftStrip::~ShiftStrip() { cubit_->close(); }

void ShiftStrip::refresh() { cubit_->load(); }

void ShiftStrip::render() {
    const ShiftState& s = cubit_->state();
    setVisible(EffectiveSettings::current().saleNeedsOpenShift && s.status != ShiftStatus::loading && !s.open);
}

QCoro::Task<> ShiftStrip::openPanel() {
    QPointer<ShiftStrip> self(this);
    auto shown = showShiftPanel(window(), datasource_);
    co_await shown;
    if (self) refresh();
}

}  // namespace shifts
