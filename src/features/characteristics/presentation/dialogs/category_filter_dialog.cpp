#include "features/characteristics/presentation/dialogs/category_filter_dialog.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/characteristics/presentation/widgets/bulk_actions_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMouseEvent>

namespace characteristics {

namespace {

class ClickableRow : public DecoratedBox {
public:
    ClickableRow(const QString& text, bool marked, std::function<void()> onClick, QWidget* parent)
        : DecoratedBox(
              [](const DecoratedBox& box) {
                  BoxDecoration d;
                  d.fill = box.isHovered() ? AppTheme::colors().surfaceContainerLow : QColor(Qt::transparent);
                  d.radii = CornerRadii::all(8);
                  return d;
              },
              parent),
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
    : CategoryPickerDialog(QSize(400, 500), trKey("characteristics.filterByCategory"), 1, parent),
      currentId_(currentId) {
    centreFailureText_ = true;
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancel_ = flatTextButton(trKey("characteristics.cancel"), QString(), &AppThemeColors::primary, card());
    connect(cancel_, &QAbstractButton::clicked, this, [this] {
        answer_ = CategoryFilterCancelled{};
        reject();
    });
    buttons->addWidget(cancel_);
    column()->addLayout(buttons);
    loadCategories();
}

void CategoryFilterDialog::clearRows() {
    rowTexts_.clear();
    rowActions_.clear();
}

void CategoryFilterDialog::addChoice(const QString& text, bool marked, std::function<void()> action) {
    addRow(new ClickableRow(text, marked, action, listHost()));
    rowTexts_ << (marked ? text + QStringLiteral(" ✓") : text);
    rowActions_ << action;
}

void CategoryFilterDialog::addRows(const QList<CategoryModel>& shown) {
    addChoice(trKey("characteristics.allCategories"), !currentId_.has_value(), [this] {
        answer_ = std::monostate{};
        accept();
    });
    for (const auto& category : shown) {
        addChoice(category.name, currentId_ && *currentId_ == category.id, [this, category] {
            answer_ = category;
            accept();
        });
    }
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
