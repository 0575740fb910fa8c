#include "features/stock_receipts/presentation/widgets/supplier_dropdown.h"

#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/progress_spinner.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"

#include <QHBoxLayout>
#include <QStackedLayout>

namespace {

std::optional<SupplierChoice> choiceOf(const std::optional<SupplierRef>& ref) {
    if (!ref || !ref->id) return std::nullopt;
    return SupplierChoice{*ref->id, ref->companyName.value_or(QString())};
}

DecoratedBox* fieldBox(QWidget* parent) {
    auto* box = new DecoratedBox(
        [](const DecoratedBox& self) {
            BoxDecoration d;
            const auto& c = ThemeContext::colors(&self);
            d.fill = c.surfaceContainerLow;
            d.border = c.outlineVariant;
            d.radii = CornerRadii::all(8);
            return d;
        },
        parent);
    box->setFixedHeight(44);
    return box;
}

}  // namespace

SupplierDropdown::SupplierDropdown(std::shared_ptr<SuppliersCubit> cubit, std::optional<SupplierRef> selected,
                                   bool allowClear, std::function<void(const std::optional<SupplierRef>&)> onChanged,
                                   QWidget* parent)
    : QWidget(parent),
      cubit_(std::move(cubit)),
      selected_(std::move(selected)),
      allowClear_(allowClear),
      onChanged_(std::move(onChanged)) {
    stack_ = new QStackedLayout(this);

    auto* loading = fieldBox(this);
    loading->setEnabled(false);
    auto* loadingRow = new QHBoxLayout(loading);
    loadingRow->setContentsMargins(12, 0, 12, 0);
    loadingRow->setSpacing(10);
    loadingRow->addWidget(new ProgressSpinner(16, 2, &AppThemeColors::primary, loading));
    auto* loadingText = new AppLabel(trKey("stockReceipts.suppliersLoading"), AppTextStyles::body(), loading);
    loadingText->setColor(&AppThemeColors::onSurfaceMuted);
    loadingRow->addWidget(loadingText, 1);
    loading_ = loading;
    stack_->addWidget(loading_);

    auto* failure = fieldBox(this);
    auto* failureRow = new QHBoxLayout(failure);
    failureRow->setContentsMargins(12, 0, 6, 0);
    failureRow->setSpacing(8);
    failureRow->addWidget(new MaterialIconView(QStringLiteral("error_outline"), 18, &AppThemeColors::error, failure));
    failureText_ = new AppLabel(QString(), AppTextStyles::bodySmall(), failure);
    failureText_->setColor(&AppThemeColors::error);
    failureRow->addWidget(failureText_, 1);
    auto* retry = new SecondaryButton(
        trKey("common.retry"), [this] { cubit_->loadSuppliers(); }, QStringLiteral("refresh"), failure);
    failureRow->addWidget(retry);
    retry_ = retry;
    failure_ = failure;
    stack_->addWidget(failure_);

    pickerHost_ = new QWidget(this);
    auto* hostLayout = new QHBoxLayout(pickerHost_);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(pickerHost_);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

void SupplierDropdown::setSelected(std::optional<SupplierRef> selected) {
    selected_ = std::move(selected);
    if (picker_) picker_->setValue(choiceOf(selected_));
    render();
}

void SupplierDropdown::setAllowClear(bool allowClear) {
    if (allowClear_ == allowClear) return;
    allowClear_ = allowClear;
    rebuildPicker();
}

void SupplierDropdown::rebuildPicker() {
    std::vector<SupplierChoice> items;
    for (const SupplierModel& supplier : cubit_->state().suppliers)
        items.push_back({supplier.id, supplier.companyName});
    if (picker_) {
        if (picker_->texts().showClear == allowClear_) {
            picker_->setItems(std::move(items));
            picker_->setValue(choiceOf(selected_));
            return;
        }
        picker_->deleteLater();
    }
    SearchSelectDropdown<SupplierChoice>::Options options;
    options.value = choiceOf(selected_);
    options.items = std::move(items);
    options.onChanged = [this](const std::optional<SupplierChoice>& choice) {
        if (!onChanged_) return;
        if (choice)
            onChanged_(SupplierRef{choice->id, choice->name});
        else
            onChanged_(std::nullopt);
    };
    options.itemLabel = [](const SupplierChoice& choice) { return choice.name; };
    options.icon = QStringLiteral("business");
    options.hintText = trKey("stockReceipts.selectSupplierPlaceholder");
    options.searchHintText = trKey("stockReceipts.supplierSearchHint");
    options.emptyResultsText = trKey("stockReceipts.noSuppliersFound");
    options.showClear = allowClear_;
    options.maxViewWidth = 420;
    options.maxViewHeight = 360;
    picker_ = new SearchSelectDropdown<SupplierChoice>(std::move(options), pickerHost_);
    pickerHost_->layout()->addWidget(picker_);
}

void SupplierDropdown::render() {
    const SuppliersState& s = cubit_->state();
    const bool ready =
        s.status == SuppliersStatus::success || !s.suppliers.isEmpty() || choiceOf(selected_).has_value();
    if (!ready && s.status == SuppliersStatus::failure) {
        failureText_->setText(s.errorMessage.value_or(trKey("suppliers.genericError")));
        shown_ = Shown::failure;
        stack_->setCurrentWidget(failure_);
        return;
    }
    if (!ready) {
        shown_ = Shown::loading;
        stack_->setCurrentWidget(loading_);
        return;
    }
    rebuildPicker();
    shown_ = Shown::picker;
    stack_->setCurrentWidget(pickerHost_);
}
