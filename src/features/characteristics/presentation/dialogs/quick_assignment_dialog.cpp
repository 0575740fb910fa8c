#include "features/characteristics/presentation/dialogs/quick_assignment_dialog.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_label.h"
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"
#include "features/characteristics/presentation/widgets/bulk_actions_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>

namespace characteristics {

QuickAssignmentDialog::QuickAssignmentDialog(std::shared_ptr<CharacteristicsCubit> cubit, Characteristic characteristic,
                                             QWidget* parent)
    : CategoryPickerDialog(
          QSize(500, 600),
          trKey("characteristics.library.assignTitle", {{QStringLiteral("name"), characteristic.name}}), 2, parent),
      cubit_(std::move(cubit)),
      characteristic_(std::move(characteristic)) {
    for (const auto& category : characteristic_.assignedCategories)
        if (!selection_.contains(category.id)) selection_ << category.id;
    error_ = new AppLabel(QString(), AppTextStyles::bodySmall(), card());
    error_->setMaxLines(0);
    error_->setColor(&AppThemeColors::error);
    error_->hide();
    column()->addWidget(error_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = flatTextButton(trKey("characteristics.cancel"), QString(), &AppThemeColors::primary, card());
    connect(cancel_, &QAbstractButton::clicked, this, [this] { reject(); });
    buttons->addWidget(cancel_);
    assign_ = new PrimaryButton(
        trKey("characteristics.assign"), [this] { _save(); }, QString(), card());
    assign_->setMinimumWidth(110);
    buttons->addWidget(assign_);
    column()->addLayout(buttons);
    loadCategories();
}

QString QuickAssignmentDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void QuickAssignmentDialog::addRows(const QList<CategoryModel>& shown) {
    for (const auto& category : shown) {
        auto* check = new QCheckBox(category.name, listHost());
        check->setChecked(selection_.contains(category.id));
        check->setEnabled(!saving_);
        check->setMinimumHeight(36);
        const qint64 id = category.id;
        connect(check, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on && !selection_.contains(id)) selection_ << id;
            if (!on) selection_.removeAll(id);
        });
        addRow(check);
        checks_ << check;
    }
}

void QuickAssignmentDialog::setSaving(bool saving) {
    saving_ = saving;
    cancel_->setEnabled(!saving);
    assign_->setLoading(saving);
}

QCoro::Task<> QuickAssignmentDialog::_save() {
    if (saving_) co_return;
    QPointer<QuickAssignmentDialog> self(this);
    auto cubit = cubit_;
    setSaving(true);
    error_->hide();
    auto synced = cubit->syncCharacteristicCategories(characteristic_.id, selection_);
    const std::optional<QString> failure = co_await synced;
    if (!self) co_return;
    if (failure) {
        // the links stay as they were; keep the ticks so the user can try again
        setSaving(false);
        error_->setText(*failure);
        error_->show();
        co_return;
    }
    if (isVisible()) accept();
}

QCoro::Task<> showQuickAssignmentDialog(QWidget* context, std::shared_ptr<CharacteristicsCubit> cubit,
                                        Characteristic characteristic) {
    auto* dialog =
        new QuickAssignmentDialog(std::move(cubit), std::move(characteristic), context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    co_await done;
}

}  // namespace characteristics
