#include "features/sale_history/presentation/widgets/sale_search_field.h"

#include "core/localization/localization.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/material_icon_view.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace sale_history {

SaleSearchField::SaleSearchField(std::function<void(const QString&)> onSearch, QWidget* parent)
    : QWidget(parent), onSearch_(std::move(onSearch)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    clear_ = new AppIconButton(QStringLiteral("close"), 18, ThemeColor(&AppThemeColors::onSurfaceVariant));
    clear_->setPadding(4);
    clear_->setToolTip(trKey("common.clear"));
    CustomTextField::Options options;
    options.hint = trKey("sales.searchHint");
    options.prefixIcon =
        new MaterialIconView(QStringLiteral("search"), 20, ThemeColor(&AppThemeColors::onSurfaceVariant));
    options.suffixIcon = clear_;
    options.maxLines = 1;
    field_ = new CustomTextField(trKey("sales.searchLabel"), options, this);
    layout->addWidget(field_);
    connect(field_, &CustomTextField::textChanged, this, [this](const QString& text) {
        refreshClear();
        if (!syncing_ && onSearch_) onSearch_(text);
    });
    connect(clear_, &QAbstractButton::clicked, this, [this] {
        // Through the field, so the search runs like any other change.
        field_->setText(QString());
    });
    refreshClear();
}

QString SaleSearchField::text() const { return field_->text(); }

void SaleSearchField::setText(const QString& text) {
    if (text == field_->text()) return;
    syncing_ = true;
    field_->setText(text);
    syncing_ = false;
    refreshClear();
}

void SaleSearchField::typeText(const QString& text) {
    if (QLineEdit* line = field_->field()->lineEdit()) {
        line->setFocus();
        line->insert(text);
    } else {
        field_->setText(field_->text() + text);
    }
}

bool SaleSearchField::hasEditorFocus() const { return field_->field()->hasEditorFocus(); }

void SaleSearchField::focusEditor() {
    if (QLineEdit* line = field_->field()->lineEdit()) {
        line->setFocus();
        line->end(false);
    }
}

void SaleSearchField::refreshClear() { clear_->setVisible(!field_->text().isEmpty()); }

}  // namespace sale_history
