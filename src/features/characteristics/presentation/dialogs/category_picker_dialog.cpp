#include "features/characteristics/presentation/dialogs/category_picker_dialog.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/progress_spinner.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/category/presentation/cubit/category_cubit.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace characteristics {

CategoryPickerDialog::CategoryPickerDialog(QSize size, const QString& title, int titleLines, QWidget* parent)
    : FixedSizeDialog(size, parent) {
    categories_ = std::make_shared<CategoryCubit>(serviceLocator().get<CategoryLocalDatasource>());
    column_ = new QVBoxLayout(card());
    column_->setContentsMargins(20, 20, 20, 16);
    column_->setSpacing(12);
    auto* heading = new AppLabel(title, AppTextStyles::headline(), card());
    if (titleLines != 1) heading->setMaxLines(titleLines);
    column_->addWidget(heading);
    search_ = new AppInputField(
        [this] {
            return AppDecorations::searchField(trKey("characteristics.searchCategories"), this,
                                               QStringLiteral("search"));
        },
        1, card());
    connect(search_, &AppInputField::textChanged, this, [this](const QString& text) {
        searchText_ = text.toLower();
        render();
    });
    column_->addWidget(search_);
    column_->addWidget(scrollingList(card(), 2, &listHost_, &list_), 1);
}

CategoryPickerDialog::~CategoryPickerDialog() { categories_->close(); }

void CategoryPickerDialog::loadCategories() {
    connect(categories_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    categories_->getCategories();
    render();
}

void CategoryPickerDialog::addRow(QWidget* row) {
    list_->addWidget(row);
    items_ << row;
}

void CategoryPickerDialog::render() {
    for (QWidget* item : items_) item->deleteLater();
    items_.clear();
    clearRows();
    while (QLayoutItem* item = list_->takeAt(0)) delete item;
    auto centred = [this](QWidget* w) {
        list_->addStretch(1);
        list_->addWidget(w, 0, Qt::AlignCenter);
        list_->addStretch(1);
        items_ << w;
    };
    const CategoryState& state = categories_->state();
    if (std::holds_alternative<CategoryLoading>(state)) {
        centred(new ProgressSpinner(28, 3, &AppThemeColors::primary, listHost_));
        return;
    }
    if (const auto* failure = std::get_if<CategoryFailure>(&state)) {
        auto* text = new AppLabel(failure->message, AppTextStyles::body(), listHost_);
        text->setColor(&AppThemeColors::error);
        if (centreFailureText_) text->setAlignment(Qt::AlignHCenter);
        centred(text);
        return;
    }
    const auto* success = std::get_if<GetCategorySuccess>(&state);
    if (!success) return;
    QList<CategoryModel> shown;
    for (const auto& category : success->categories)
        if (category.name.toLower().contains(searchText_)) shown << category;
    if (shown.isEmpty()) {
        auto* text = new AppLabel(trKey("characteristics.noCategoriesFound"), AppTextStyles::body(), listHost_);
        text->setColor(&AppThemeColors::onSurfaceVariant);
        centred(text);
        return;
    }
    addRows(shown);
    list_->addStretch(1);
}

}  // namespace characteristics
