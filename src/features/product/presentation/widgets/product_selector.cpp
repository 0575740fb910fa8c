#include "features/product/presentation/widgets/product_selector.h"

#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_animation.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/progress_spinner.h"
#include "features/product/presentation/cubit/product_cubit.h"

#include <QStackedLayout>
#include <QVBoxLayout>

ProductSelector::ProductSelector(std::shared_ptr<ProductCubit> cubit, std::optional<ProductRefHandle> value,
                                 std::function<void(const std::optional<ProductRefHandle>&)> onChanged, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)), value_(std::move(value)), onChanged_(std::move(onChanged)) {
    stack_ = new QStackedLayout(this);

    spinner_ = new QWidget(this);
    auto* spinnerColumn = new QVBoxLayout(spinner_);
    spinnerColumn->addWidget(new ProgressSpinner(28, 3, &AppThemeColors::primary, spinner_), 0, Qt::AlignCenter);
    stack_->addWidget(spinner_);

    failure_ = new QWidget(this);
    auto* failureColumn = new QVBoxLayout(failure_);
    failureColumn->setContentsMargins(16, 16, 16, 16);
    failureColumn->setSpacing(0);
    failureColumn->addWidget(
        new MaterialIconView(QStringLiteral("error_outline"), 32, &AppThemeColors::error, failure_), 0,
        Qt::AlignHCenter);
    failureColumn->addSpacing(8);
    message_ = new AppLabel(QString(), AppTextStyles::bodySmall(), failure_);
    message_->setColor(&AppThemeColors::onSurfaceMuted);
    message_->setAlignment(Qt::AlignHCenter);
    message_->setMaxLines(2);
    failureColumn->addWidget(message_);
    failureColumn->addSpacing(12);
    auto* retry = new SecondaryButton(
        trKey("common.retry"), [this] { cubit_->getProducts(); }, QStringLiteral("refresh"), failure_);
    failureColumn->addWidget(retry, 0, Qt::AlignHCenter);
    retry_ = retry;
    stack_->addWidget(failure_);

    notFound_ = new AppAnimation(AppAnimation::Kind::notFound, this);
    stack_->addWidget(notFound_);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

void ProductSelector::setValue(std::optional<ProductRefHandle> value) {
    value_ = std::move(value);
    if (dropdown_) dropdown_->setValue(value_);
}

QWidget* ProductSelector::currentView() const { return stack_->currentWidget(); }

void ProductSelector::render() {
    const ProductState& state = cubit_->state();
    if (std::holds_alternative<ProductLoading>(state)) {
        stack_->setCurrentWidget(spinner_);
    } else if (const auto* failure = std::get_if<ProductFailure>(&state)) {
        message_->setText(failure->message);
        stack_->setCurrentWidget(failure_);
    } else if (const auto* success = std::get_if<ProductSuccess>(&state)) {
        std::vector<ProductRefHandle> refs;
        const ProductList& all = success->allProducts;
        refs.reserve(size_t(all.size()));
        // Read in place: a whole product made and dropped for each entry costs the window's
        // thread tens of milliseconds on a large catalogue.
        for (qsizetype i = 0; i < all.size(); ++i)
            refs.push_back(std::make_shared<const ProductRef>(ProductRef::fromProductRow(all.row(i))));
        if (!dropdown_) {
            dropdown_ = new ProductDropdown(value_, std::move(refs), onChanged_, this);
            stack_->addWidget(dropdown_);
        } else {
            dropdown_->setItems(std::move(refs));
            dropdown_->setValue(value_);
        }
        stack_->setCurrentWidget(dropdown_);
    } else {
        stack_->setCurrentWidget(notFound_);
    }
}
