#include "features/stock_adjustment/presentation/sections/adjustment_header.h"

#include "core/components/status_chip.h"
#include "core/format/date_time_format.h"
#include "core/localization/localization.h"
#include "core/services/cashier/cashier.h"
#include "core/widgets/app_label.h"
#include "core/widgets/page_header.h"
#include "core/widgets/wrap_layout.h"
#include "features/stock_adjustment/presentation/cubit/stock_adjustment_cubit.h"

#include <QLocale>
#include <QVBoxLayout>

namespace stock_adjustment {

MetaField::MetaField(QWidget* parent) : QWidget(parent) {
    setMaximumWidth(160);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    label_ = new AppLabel({}, AppTextStyles::caption(), this);
    label_->setColor(&AppThemeColors::onSurfaceVariant);
    value_ = new AppLabel({}, AppTextStyles::bodySmall(), this);
    value_->setToolTipMode(AppLabel::ToolTipMode::always);
    column->addWidget(label_);
    column->addWidget(value_);
}

void MetaField::set(const QString& label, const QString& value) {
    label_->setText(label);
    value_->setText(value);
}

QString MetaField::value() const { return value_->text(); }

AdjustmentInformation::AdjustmentInformation(QWidget* parent) : QWidget(parent) {
    layout_ = new WrapLayout(this, 16, 8);
    layout_->setContentsMargins(0, 0, 0, 0);
    number_ = new MetaField(this);
    author_ = new MetaField(this);
    date_ = new MetaField(this);
    layout_->addWidget(number_);
    layout_->addWidget(author_);
    layout_->addWidget(date_);
}

QString AdjustmentInformation::dateText(const QDateTime& time) { return DateTimeFormat::dateTime(time); }

void AdjustmentInformation::setAdjustment(const StockAdjustmentModel& adjustment) {
    number_->set(trKey("stockAdjustments.form.adjNumber"), adjustment.id);
    author_->set(trKey("stockAdjustments.createdByLabel"), Cashier::shown(adjustment.createdBy));
    date_->set(trKey("stockAdjustments.colDateTime"),
               dateText(adjustment.createdAt.value_or(QDateTime::currentDateTime())));
    if (shownStatus_ == adjustment.status && chip_) return;
    if (chip_) {
        layout_->removeWidget(chip_);
        chip_->deleteLater();
    }
    shownStatus_ = adjustment.status;
    switch (adjustment.status) {
    case AdjustmentStatus::draft:
        chip_ = new StatusPill(&AppThemeColors::warningContainer, &AppThemeColors::warning, &AppThemeColors::warning,
                               label(adjustment.status), this);
        break;
    case AdjustmentStatus::completed:
        chip_ = new StatusPill(&AppThemeColors::successSoftBackground, &AppThemeColors::successSoftForeground,
                               &AppThemeColors::successSoftAccent, label(adjustment.status), this);
        break;
    case AdjustmentStatus::cancelled:
        chip_ = new StatusPill(&AppThemeColors::errorSoftBackground, &AppThemeColors::errorSoftForeground,
                               &AppThemeColors::errorSoftAccent, label(adjustment.status), this);
        break;
    }
    layout_->addWidget(chip_);
    chip_->show();
}

QString AdjustmentInformation::statusText() const { return shownStatus_ ? label(*shownStatus_) : QString(); }

AdjustmentHeader::AdjustmentHeader(std::shared_ptr<StockAdjustmentCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    information_ = new AdjustmentInformation;
    header_ = new PageHeader(trKey("stockAdjustments.form.pageTitle"), {}, {information_}, nullptr, this);
    column->addWidget(header_);
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

void AdjustmentHeader::render() {
    const auto* loaded = std::get_if<StockAdjustmentLoaded>(&cubit_->state());
    setVisible(loaded != nullptr);
    if (!loaded) return;
    header_->setTitle(trKey("stockAdjustments.form.pageTitle"));
    information_->setAdjustment(loaded->adjustment);
}

}  // namespace stock_adjustment
