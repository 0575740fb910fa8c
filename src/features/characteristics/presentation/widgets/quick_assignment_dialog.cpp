/*
 * Shows a searchable list of category check boxes for one characteristic and saves the ticked set.
 * The ticks live as ids in selection_, not in the check boxes, so render() can throw the rows away
 * and rebuild them whenever the search text or the category cubit's state changes. Saving hands
 * the whole selection to the characteristics cubit; success closes the dialog, while failure
 * leaves it open with the message and the ticks.
 */
#include "features/characteristics/presentation/widgets/quick_assignment_dialog.h"

#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/progress_spinner.h"
#include "features/category/data/repositories/category_repository.h"
#include "features/category/presentation/cubit/category_cubit.h"
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"
#include "features/characteristics/presentation/widgets/bulk_actions_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace characteristics {

QuickAssignmentDialog::QuickAssignmentDialog(std::shared_ptr<CharacteristicsCubit> cubit, Characteristic characteristic,
                                             QWidget* parent)
    : FixedSizeDialog(QSize(500, 600), parent), cubit_(std::move(cubit)), characteristic_(std::move(characteristic)) {
    // Reads the member because the parameter has already been moved from. Repeated ids are taken
    // once: 4, 7, 4 gives 4, 7.
    for (const auto& category : characteristic_.assignedCategories)
        if (!selection_.contains(category.id)) selection_ << category.id;
    categories_ = std::make_shared<CategoryCubit>(serviceLocator().get<CategoryRepository>());

    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(20, 20, 20, 16);
    column->setSpacing(12);
    auto* title = new AppLabel(QStringLiteral("Assign ") + characteristic_.name + QStringLiteral(" to Categories"),
                               AppTextStyles::headline(), card());
    title->setMaxLines(2);
    column->addWidget(title);
    search_ = new AppInputField([this] {
        return AppDecorations::searchField(trKey("characteristics.searchCategories"), this, QStringLiteral("search"));
    }, 1, card());
    connect(search_, &AppInputField::textChanged, this, [this](const QString& text) {
        // Lower-cased once here; render() lowers each category name to match, which makes the
        // search ignore case.
        searchText_ = text.toLower();
        render();
    });
    column->addWidget(search_);
    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent because setWidget() below hands it to the scroll area, which then
    // owns it.
    listHost_ = new QWidget;
    list_ = new QVBoxLayout(listHost_);
    list_->setContentsMargins(0, 0, 0, 0);
    list_->setSpacing(2);
    scroll->setWidget(listHost_);
    makeScrollAreaTransparent(scroll);
    column->addWidget(scroll, 1);
    error_ = new AppLabel(QString(), AppTextStyles::bodySmall(), card());
    error_->setMaxLines(0);
    error_->setColor(&AppThemeColors::error);
    error_->hide();
    column->addWidget(error_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = flatTextButton(trKey("characteristics.cancel"), QString(), &AppThemeColors::primary, card());
    connect(cancel_, &QAbstractButton::clicked, this, [this] { reject(); });
    buttons->addWidget(cancel_);
    // The returned task is dropped, but a QCoro task starts at the call and runs on without it, so
    // the save still completes.
    assign_ = new PrimaryButton(trKey("characteristics.assign"), [this] { _save(); }, QString(), card());
    assign_->setMinimumWidth(110);
    buttons->addWidget(assign_);
    column->addLayout(buttons);

    // Connected before the load starts, so no state change is missed; the render() at the end
    // draws whatever state holds by then.
    connect(categories_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    categories_->getCategories();
    render();
}

QuickAssignmentDialog::~QuickAssignmentDialog() { categories_->close(); }

// isHidden() tells only whether the label itself was hidden, so the text is also reported while
// the dialog is not on screen.
QString QuickAssignmentDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void QuickAssignmentDialog::render() {
    // Deleting a layout item does not delete its widget, so items_ keeps the widgets to be
    // removed, while the loop below also clears the stretches.
    for (QWidget* item : items_) item->deleteLater();
    items_.clear();
    checks_.clear();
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
        centred(text);
        return;
    }
    const auto* success = std::get_if<GetCategorySuccess>(&state);
    // A state that is neither loading, failure nor success leaves the list empty.
    if (!success) return;
    bool any = false;
    for (const auto& category : success->categories) {
        // An empty search matches every name. A category filtered out here keeps its id in
        // selection_, so searching never unticks it.
        if (!category.name.toLower().contains(searchText_)) continue;
        any = true;
        auto* check = new QCheckBox(category.name, listHost_);
        // Set before the signal is connected, so restoring a tick does not run the handler that
        // edits selection_.
        check->setChecked(selection_.contains(category.id));
        check->setEnabled(!saving_);
        check->setMinimumHeight(36);
        // Copied because the category belongs to the cubit's state, which may have been replaced
        // by the time the box is clicked.
        const qint64 id = category.id;
        connect(check, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on && !selection_.contains(id)) selection_ << id;
            if (!on) selection_.removeAll(id);
        });
        list_->addWidget(check);
        items_ << check;
        checks_ << check;
    }
    if (!any) {
        auto* text = new AppLabel(trKey("characteristics.noCategoriesFound"), AppTextStyles::body(), listHost_);
        text->setColor(&AppThemeColors::onSurfaceVariant);
        centred(text);
        return;
    }
    // Takes up the spare height so that a short list stays at the top.
    list_->addStretch(1);
}

void QuickAssignmentDialog::setSaving(bool saving) {
    saving_ = saving;
    cancel_->setEnabled(!saving);
    assign_->setLoading(saving);
}

QCoro::Task<> QuickAssignmentDialog::_save() {
    if (saving_) co_return;
    // The dialog may be destroyed while the save is awaited. The guarded pointer shows this
    // afterwards, before any member is touched, and the local cubit copy keeps the cubit alive
    // meanwhile.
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
    // If the dialog was closed during the save, it already has its result and accept() is not
    // called again.
    if (isVisible()) accept();
}

QCoro::Task<> showQuickAssignmentDialog(QWidget* context, std::shared_ptr<CharacteristicsCubit> cubit,
                                        Characteristic characteristic) {
    // The dialog belongs to the whole window rather than to the widget that asked for it; a null
    // context gives it no parent.
    auto* dialog =
        new QuickAssignmentDialog(std::move(cubit), std::move(characteristic), context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    co_await done;
}

}  // namespace characteristics
