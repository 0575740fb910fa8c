#include "features/characteristics/presentation/dialogs/manage_characteristic_options_dialog.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/themed_divider.h"
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace characteristics {

ManageCharacteristicOptionsDialog::ManageCharacteristicOptionsDialog(std::shared_ptr<CharacteristicsCubit> cubit,
                                                                     Characteristic characteristic, QWidget* parent)
    : FixedSizeDialog(QSize(420, 520), parent), cubit_(std::move(cubit)), characteristic_(std::move(characteristic)) {
    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(20, 16, 16, 16);
    column->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    auto* title = new AppLabel(
        trKey("characteristics.library.manageValuesTitle", {{QStringLiteral("name"), characteristic_.name}}),
        AppTextStyles::headline(), card());
    titleRow->addWidget(title, 1);
    auto* close = new AppIconButton(QStringLiteral("close"), 20, &AppThemeColors::onSurfaceMuted, card());
    connect(close, &QAbstractButton::clicked, this, [this] { reject(); });
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    auto* note = new AppLabel(trKey("characteristics.library.manageValuesNote"), AppTextStyles::bodySmall(), card());
    note->setMaxLines(0);
    note->setColor(&AppThemeColors::onSurfaceVariant);
    column->addWidget(note);
    column->addSpacing(12);

    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(8);
    input_ = new AppInputField([this] { return AppDecorations::inputField(this, trKey("characteristics.newValue")); },
                               1, card());
    if (auto* edit = input_->lineEdit()) connect(edit, &QLineEdit::returnPressed, this, [this] { _addOption(); });
    inputRow->addWidget(input_, 1);
    add_ = new PrimaryButton(
        QString(), [this] { _addOption(); }, QStringLiteral("add"), card());
    add_->setToolTip(trKey("common.add"));
    inputRow->addWidget(add_, 0, Qt::AlignTop);
    column->addLayout(inputRow);
    error_ = new AppLabel(QString(), AppTextStyles::bodySmall(), card());
    error_->setMaxLines(0);
    error_->setColor(&AppThemeColors::error);
    error_->hide();
    column->addWidget(error_);
    column->addSpacing(12);
    column->addWidget(themedDivider(card(), &AppThemeColors::divider));

    column->addWidget(scrollingList(card(), 0, &listHost_, &list_), 1);

    shown_ = cubit_->state().currentOptions;
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] {
        if (cubit_->state().currentOptions == shown_) return;
        shown_ = cubit_->state().currentOptions;
        renderList();
    });
    renderList();
    cubit_->loadOptions(characteristic_.id);
}

QStringList ManageCharacteristicOptionsDialog::listedValues() const {
    QStringList values;
    for (const auto& option : shown_) values << option.value;
    return values;
}

QString ManageCharacteristicOptionsDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void ManageCharacteristicOptionsDialog::removeAt(int index) {
    if (index < 0 || index >= shown_.size()) return;
    cubit_->archiveOption(shown_[index]);
}

void ManageCharacteristicOptionsDialog::renderList() {
    for (QWidget* item : items_) item->deleteLater();
    items_.clear();
    while (QLayoutItem* item = list_->takeAt(0)) delete item;
    if (shown_.isEmpty()) {
        auto* empty = new AppLabel(trKey("characteristics.library.noValuesYet"), AppTextStyles::bodySmall(), listHost_);
        empty->setColor(&AppThemeColors::onSurfaceVariant);
        list_->addStretch(1);
        list_->addWidget(empty, 0, Qt::AlignCenter);
        list_->addStretch(1);
        items_ << empty;
        return;
    }
    for (int i = 0; i < shown_.size(); ++i) {
        if (i > 0) {
            auto* line = themedDivider(listHost_, &AppThemeColors::divider);
            list_->addWidget(line);
            items_ << line;
        }
        auto* row = new QWidget(listHost_);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 4, 0, 4);
        layout->addWidget(new AppLabel(shown_[i].value, AppTextStyles::body(), row), 1);
        auto* remove = new AppIconButton(QStringLiteral("delete_outline"), 18, &AppThemeColors::error, row);
        remove->setToolTip(trKey("characteristics.removeValue"));
        connect(remove, &QAbstractButton::clicked, this, [this, i] { removeAt(i); });
        layout->addWidget(remove);
        list_->addWidget(row);
        items_ << row;
    }
    list_->addStretch(1);
}

QCoro::Task<> ManageCharacteristicOptionsDialog::_addOption() {
    const QString value = input_->text().trimmed();
    if (value.isEmpty()) co_return;
    QPointer<ManageCharacteristicOptionsDialog> self(this);
    auto cubit = cubit_;
    busy_ = true;
    add_->setLoading(true);
    error_->hide();
    CharacteristicOption option;
    option.id = QString::number(QDateTime::currentMSecsSinceEpoch());
    option.characteristicId = characteristic_.id;
    option.value = value;
    option.displayOrder = int(cubit->state().currentOptions.size());
    option.isActive = true;
    auto saved = cubit->saveOption(option);
    const std::optional<QString> failure = co_await saved;
    if (!self) co_return;
    busy_ = false;
    add_->setLoading(false);
    if (failure) {
        // the input keeps the value so it can be corrected
        error_->setText(*failure);
        error_->show();
        co_return;
    }
    input_->setText(QString());
}

QCoro::Task<> showManageCharacteristicOptionsDialog(QWidget* context, std::shared_ptr<CharacteristicsCubit> cubit,
                                                    Characteristic characteristic) {
    auto* dialog = new ManageCharacteristicOptionsDialog(std::move(cubit), std::move(characteristic),
                                                         context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    co_await done;
}

}  // namespace characteristics
