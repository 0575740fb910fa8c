#include "features/characteristics/presentation/widgets/category_filter_dialog.h"

#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/progress_spinner.h"
#include "features/category/data/repositories/category_repository.h"
#include "features/category/presentation/cubit/category_cubit.h"
#include "features/characteristics/presentation/widgets/bulk_actions_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace characteristics {

namespace {

class ClickableRow : public DecoratedBox {
public:
    ClickableRow(const QString& text, bool marked, std::function<void()> onClick, QWidget* parent)
        : DecoratedBox([](const DecoratedBox& box) {
              BoxDecoration d;
              d.fill = box.isHovered() ? AppTheme::colors().surfaceContainerLow : QColor(Qt::transparent);
              d.radii = CornerRadii::all(8);
              return d;
          }, parent),
          onClick_(std::move(onClick)) {
        setHoverTracking(true);
        setCursor(Qt::PointingHandCursor);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        auto* label = new AppLabel(text, marked ? AppTextStyles::body().withWeight(700) : AppTextStyles::body(), this);
        label->setColor(&AppThemeColors::onSurface);
        row->addWidget(label, 1);
        if (marked) row->addWidget(new MaterialIconView(QStringLiteral("check"), 18, &AppThemeColors::primary, this));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onClick_) onClick_();
    }

private:
    std::function<void()> onClick_;
};

}  // namespace

CategoryFilterDialog::CategoryFilterDialog(std::optional<qint64> currentId, QWidget* parent)
    : FixedSizeDialog(QSize(400, 500), parent), currentId_(currentId) {
    categories_ = std::make_shared<CategoryCubit>(serviceLocator().get<CategoryRepository>());
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    column->addWidget(new AppLabel(trKey("characteristics.filterByCategory"), AppTextStyles::headline(), card()));
    search_ = new AppInputField([this] {
        return AppDecorations::searchField(trKey("characteristics.searchCategories"), this, QStringLiteral("search"));
    }, 1, card());
    connect(search_, &AppInputField::textChanged, this, [this](const QString& text) {
        search_text_ = text.toLower();
        render();
    });
    column->addWidget(search_);
    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listHost_ = new QWidget;
    list_ = new QVBoxLayout(listHost_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(2);
    scroll->setWidget(listHost_);
    makeScrollAreaTransparent(scroll);
    column->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = flatTextButton(trKey("characteristics.cancel"), QString(), &AppThemeColors::primary, card());
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        answer_ = CategoryFilterCancelled{};
        reject();
    });
    buttons->addWidget(cancel_);
    column->addLayout(buttons);

    connect(categories_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    categories_->getCategories();
    render();
}

CategoryFilterDialog::~CategoryFilterDialog() { categories_->close(); }

void CategoryFilterDialog::render() {
    for (QWidget* row : rows_) row->deleteLater();
    rows_.clear();
    rowTexts_.clear();
    rowActions_.clear();
    while (QLayoutItem* item = list_->takeAt(0)) delete item;
    auto centred = [this](QWidget* w) {
        list_->addStretch(1);
        list_->addWidget(w, 0, Qt::AlignCenter);
        list_->addStretch(1);
        rows_ << w;
    };
    const CategoryState& state = categories_->state();
    if (std::holds_alternative<CategoryLoading>(state)) {
        centred(new ProgressSpinner(28, 3, &AppThemeColors::primary, listHost_));
        return;
    }
    if (const auto* failure = std::get_if<CategoryFailure>(&state)) {
        auto* text = new AppLabel(failure->message, AppTextStyles::body(), listHost_);
        text->setColor(&AppThemeColors::error);
        text->setAlignment(Qt::AlignHCenter);
        centred(text);
        return;
    }
    const auto* success = std::get_if<GetCategorySuccess>(&state);
    if (!success) return;
    QList<CategoryModel> shown;
    for (const auto& category : success->categories)
        if (category.name.toLower().contains(search_text_)) shown << category;
    if (shown.isEmpty()) {
        auto* text = new AppLabel(trKey("characteristics.noCategoriesFound"), AppTextStyles::body(), listHost_);
        text->setColor(&AppThemeColors::onSurfaceVariant);
        centred(text);
        return;
    }
    auto addRow = [this](const QString& text, bool marked, std::function<void()> action) {
        auto* row = new ClickableRow(text, marked, action, listHost_);
        list_->addWidget(row);
        rows_ << row;
        rowTexts_ << (marked ? text + QStringLiteral(" ✓") : text);
        rowActions_ << action;
    };
    addRow(trKey("characteristics.allCategories"), !currentId_.has_value(), [this] {
        answer_ = std::monostate{};
        accept();
    });
    for (const auto& category : shown) {
        addRow(category.name, currentId_ && *currentId_ == category.id, [this, category] {
            answer_ = category;
            accept();
        });
    }
    list_->addStretch(1);
}

QStringList CategoryFilterDialog::rowTexts() const { return rowTexts_; }

void CategoryFilterDialog::chooseRow(int index) {
    if (index >= 0 && index < rowActions_.size()) rowActions_[index]();
}

QCoro::Task<CategoryFilterAnswer> showCategoryFilterDialog(QWidget* context, std::optional<qint64> currentId) {
    auto* dialog = new CategoryFilterDialog(currentId, context ? context->window() : nullptr);
    auto answer = std::make_shared<CategoryFilterAnswer>();
    // awaitDialog deletes the dialog; Escape and a click outside leave the answer empty
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, answer] { *answer = dialog->answer(); });
    auto done = awaitDialog(dialog);
    co_await done;
    const CategoryFilterAnswer result = *answer;
    co_return result;
}

}  // namespace characteristics
