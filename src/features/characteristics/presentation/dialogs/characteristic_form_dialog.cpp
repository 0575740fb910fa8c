#include "features/characteristics/presentation/dialogs/characteristic_form_dialog.h"

#include "core/dialogs/dialog_utils.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/form_dialog_header.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/themed_divider.h"
#include "core/widgets/wrap_layout.h"
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"
#include "features/characteristics/presentation/dialogs/manage_characteristic_options_dialog.h"
#include "features/characteristics/presentation/widgets/bulk_actions_bar.h"
#include "features/characteristics/presentation/widgets/characteristic_display_value.h"
#include "features/characteristics/presentation/widgets/characteristic_form_logic.h"
#include "features/characteristics/presentation/widgets/progressive_disclosure_panel.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace characteristics {

namespace {

constexpr CharacteristicType kTypes[] = {CharacteristicType::text,      CharacteristicType::number,
                                         CharacteristicType::date,      CharacteristicType::boolean,
                                         CharacteristicType::selection, CharacteristicType::multiSelection};

// A small on/off switch.
class SwitchButton : public QAbstractButton {
public:
    explicit SwitchButton(QWidget* parent) : QAbstractButton(parent) {
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(40, 22);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& c = AppTheme::colors();
        p.setPen(Qt::NoPen);
        p.setBrush(isChecked() ? c.primary : c.outlineVariant);
        p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
        p.setBrush(isChecked() ? c.onPrimary : c.surfaceContainerLowest);
        const int d = height() - 6;
        const int x = isChecked() ? width() - d - 3 : 3;
        p.drawEllipse(QRect(x, 3, d, d));
    }
};

QComboBox* typeCombo(QWidget* parent) {
    auto* box = new QComboBox(parent);
    box->setMinimumHeight(40);
    auto restyle = [box] {
        const auto& c = AppTheme::colors();
        box->setStyleSheet(QStringLiteral("QComboBox { border: 1px solid %1; border-radius: 8px; padding: 6px 10px; } "
                                          "QComboBox:focus { border: 2px solid %2; }")
                               .arg(c.outlineVariant.name(), c.primary.name()));
    };
    restyle();
    AppTheme::onChange(box, restyle);
    return box;
}

CustomTextField::Options singleLine() {
    CustomTextField::Options options;
    options.maxLines = 1;
    return options;
}

AppLabel* fixedLabel(const QString& text, QWidget* parent) {
    auto* label = new AppLabel(text, AppTextStyles::bodySmall().withWeight(600), parent);
    label->setColor(&AppThemeColors::onSurface);
    return label;
}

// A labelled drop-down of fixed entries, none chosen at first.
QWidget* labelledChoice(const QString& label, const QStringList& entries, QWidget* parent) {
    auto* host = new QWidget(parent);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(fixedLabel(label, host));
    auto* box = typeCombo(host);
    box->addItems(entries);
    box->setCurrentIndex(-1);
    box->setPlaceholderText(trKey("common.selectOption"));
    column->addWidget(box);
    return host;
}

}  // namespace

QString CharacteristicFormDialog::similarToolTip(const Characteristic& c) {
    return trPlural("characteristics.library.usedIn", c.categoriesCount,
                    {{QStringLiteral("type"), characteristicTypeLongLabel(c.type)}});
}

CharacteristicFormDialog::CharacteristicFormDialog(std::shared_ptr<CharacteristicsCubit> cubit,
                                                   std::optional<Characteristic> characteristic, QWidget* parent)
    : AppDialog(parent), cubit_(std::move(cubit)), edited_(std::move(characteristic)) {
    setMinCardWidth(500);
    setMaxCardWidth(500);
    setCardDecoration([](const DecoratedBox&) {
        BoxDecoration d;
        d.fill = AppTheme::colors().surfaceContainerLowest;
        d.radii = CornerRadii::all(12);
        return d;
    });
    const bool editing = edited_.has_value();
    auto* outer = new QVBoxLayout(card());
    outer->setContentsMargins(20, 18, 20, 16);
    outer->setSpacing(12);
    outer->addWidget(new FormDialogHeader(
        QStringLiteral("tune"), editing ? trKey("characteristics.editCharacteristic") : trKey("characteristics.add"),
        editing ? trKey("characteristics.library.editSubtitle") : trKey("characteristics.library.newSubtitle"),
        [this] { reject(); }));

    auto* scroll = new QScrollArea(card());
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(0);

    name_ = new CustomTextField(trKey("characteristics.name"), singleLine(), body);
    if (editing) name_->setText(edited_->name);
    column->addWidget(name_);
    warningHost_ = new QWidget(body);
    warningLayout_ = new QVBoxLayout(warningHost_);
    warningLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(warningHost_);

    column->addSpacing(16);
    column->addWidget(fixedLabel(trKey("characteristics.colType"), body));
    column->addSpacing(8);
    type_ = typeCombo(body);
    for (CharacteristicType t : kTypes) type_->addItem(characteristicTypeLabel(t).toUpper(), int(t));
    type_->setCurrentIndex(int(editing ? edited_->type : CharacteristicType::text));
    column->addWidget(type_);

    column->addSpacing(16);
    CustomTextField::Options descriptionOptions;
    descriptionOptions.maxLines = 3;
    description_ = new CustomTextField(trKey("characteristics.descriptionOptional"), descriptionOptions, body);
    column->addWidget(description_);

    column->addSpacing(16);
    auto* advancedContent = new QWidget;
    auto* advancedColumn = new QVBoxLayout(advancedContent);
    advancedColumn->setContentsMargins(0, 0, 0, 0);
    advancedColumn->setSpacing(12);
    CustomTextField::Options idOptions = singleLine();
    idOptions.hint = trKey("characteristics.leaveBlankToAutoGenerate");
    internalId_ = new CustomTextField(trKey("characteristics.internalId"), idOptions, advancedContent);
    if (editing) internalId_->setText(edited_->internalKey);
    advancedColumn->addWidget(internalId_);
    auto* note = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().surfaceContainerLowest;
            d.border = AppTheme::colors().outlineVariant;
            d.radii = CornerRadii::all(8);
            return d;
        },
        advancedContent);
    auto* noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(10, 8, 10, 8);
    noteRow->setSpacing(8);
    noteRow->addWidget(new MaterialIconView(QStringLiteral("info_outline"), 16, &AppThemeColors::info, note), 0,
                       Qt::AlignTop);
    auto* noteText = new AppLabel(trKey("characteristics.library.perCategoryNote"), AppTextStyles::bodySmall(), note);
    noteText->setMaxLines(0);
    noteText->setColor(&AppThemeColors::onSurfaceVariant);
    noteRow->addWidget(noteText, 1);
    advancedColumn->addWidget(note);
    auto* activeRow = new QHBoxLayout;
    auto* activeSwitch = new SwitchButton(advancedContent);
    activeSwitch->setChecked(editing ? edited_->isActive : true);
    active_ = activeSwitch;
    activeRow->addWidget(active_);
    activeRow->addSpacing(8);
    activeRow->addWidget(fixedLabel(trKey("characteristics.statusActive"), advancedContent), 1);
    advancedColumn->addLayout(activeRow);
    advanced_ = new ProgressiveDisclosurePanel(trKey("characteristics.advanced"), QStringLiteral("analytics"),
                                               advancedContent, body);
    column->addWidget(advanced_);

    column->addSpacing(24);
    column->addWidget(themedDivider(body, &AppThemeColors::outlineVariant));
    column->addSpacing(24);
    auto* depending = new AppLabel(trKey("characteristics.library.dependingOnType"), AppTextStyles::title(), body);
    column->addWidget(depending);
    column->addSpacing(12);
    typeSection_ = new QWidget(body);
    typeLayout_ = new QVBoxLayout(typeSection_);
    typeLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(typeSection_);
    column->addStretch(1);
    scroll->setWidget(body);
    makeScrollAreaTransparent(scroll);
    scroll->setMinimumHeight(500);
    outer->addWidget(scroll, 1);

    error_ = new AppLabel(QString(), AppTextStyles::bodySmall(), card());
    error_->setMaxLines(0);
    error_->setColor(&AppThemeColors::error);
    error_->hide();
    outer->addWidget(error_);
    auto* footer = new QHBoxLayout;
    footer->setSpacing(12);
    footer->addStretch(1);
    auto* cancel = flatTextButton(trKey("common.cancel"), QString(), &AppThemeColors::primary, card());
    connect(cancel, &QAbstractButton::clicked, this, [this] { reject(); });
    footer->addWidget(cancel);
    save_ = new PrimaryButton(
        trKey("adminAuth.save"), [this] { save(); }, QString(), card());
    save_->setMinimumWidth(110);
    footer->addWidget(save_);
    outer->addLayout(footer);

    buildTypeSection();
    connect(type_, &QComboBox::currentIndexChanged, this, [this] { buildTypeSection(); });

    nameTimer_.setSingleShot(true);
    nameTimer_.setInterval(350);
    connect(&nameTimer_, &QTimer::timeout, this, [this] {
        cubit_->checkForSimilarCharacteristics(pendingName_,
                                               edited_ ? std::optional<QString>(edited_->id) : std::nullopt);
    });
    // watched from here on: the initial text runs no check
    if (QLineEdit* edit = name_->field()->lineEdit()) {
        connect(edit, &QLineEdit::textChanged, this, [this] { _onNameChanged(); });
        connect(edit, &QLineEdit::cursorPositionChanged, this, [this] { _onNameChanged(); });
        connect(edit, &QLineEdit::selectionChanged, this, [this] { _onNameChanged(); });
        edit->setFocus();
    }
    shownSimilar_ = cubit_->state().similarCharacteristics;
    shownChecking_ = cubit_->state().isCheckingSimilar;
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] {
        const auto& s = cubit_->state();
        if (s.similarCharacteristics == shownSimilar_ && s.isCheckingSimilar == shownChecking_) return;
        shownSimilar_ = s.similarCharacteristics;
        shownChecking_ = s.isCheckingSimilar;
        renderWarning();
    });
    renderWarning();
}

CharacteristicFormDialog::~CharacteristicFormDialog() { nameTimer_.stop(); }

CharacteristicType CharacteristicFormDialog::selectedType() const {
    return static_cast<CharacteristicType>(type_->currentData().toInt());
}

void CharacteristicFormDialog::_onNameChanged() {
    if (closed_) return;
    nameTimer_.stop();
    pendingName_ = name_->text();
    nameTimer_.start();
}

void CharacteristicFormDialog::renderWarning() {
    if (warningContent_) {
        warningContent_->hide();
        warningContent_->deleteLater();
        warningContent_ = nullptr;
    }
    similarNames_.clear();
    similarToolTips_.clear();
    if (shownChecking_) {
        auto* host = new QWidget(warningHost_);
        auto* l = new QHBoxLayout(host);
        l->setContentsMargins(0, 6, 0, 0);
        l->addWidget(new ProgressSpinner(14, 2, &AppThemeColors::primary, host));
        l->addStretch(1);
        warningContent_ = host;
    } else if (!shownSimilar_.isEmpty()) {
        auto* box = new DecoratedBox(
            [](const DecoratedBox&) {
                BoxDecoration d;
                QColor fill = AppTheme::colors().warning;
                fill.setAlphaF(0.08);
                QColor border = AppTheme::colors().warning;
                border.setAlphaF(0.5);
                d.fill = fill;
                d.border = border;
                d.radii = CornerRadii::all(8);
                return d;
            },
            warningHost_);
        box->setObjectName(QStringLiteral("similarWarningBox"));
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(10, 8, 10, 10);
        column->setSpacing(6);
        auto* top = new QHBoxLayout;
        top->setSpacing(8);
        top->addWidget(new MaterialIconView(QStringLiteral("info_outline"), 16, &AppThemeColors::warning, box), 0,
                       Qt::AlignTop);
        auto* text = new AppLabel(trKey("characteristics.library.similarWarning"), AppTextStyles::bodySmall(), box);
        text->setMaxLines(0);
        text->setColor(&AppThemeColors::warning);
        top->addWidget(text, 1);
        column->addLayout(top);
        auto* chips = new QWidget(box);
        auto* wrap = new WrapLayout(chips, 6, 6);
        wrap->setContentsMargins(0, 0, 0, 0);
        for (const auto& c : shownSimilar_) {
            auto* chip = new DecoratedBox(
                [](const DecoratedBox&) {
                    BoxDecoration d;
                    d.fill = AppTheme::colors().surfaceContainerLow;
                    QColor border = AppTheme::colors().warning;
                    border.setAlphaF(0.3);
                    d.border = border;
                    d.radii = CornerRadii::all(6);
                    return d;
                },
                chips);
            auto* l = new QHBoxLayout(chip);
            l->setContentsMargins(8, 3, 8, 3);
            auto* label = new AppLabel(c.name, AppTextStyles::bodySmall().withWeight(600), chip);
            label->setColor(&AppThemeColors::onSurface);
            l->addWidget(label);
            chip->setToolTip(similarToolTip(c));
            wrap->addWidget(chip);
            similarNames_ << c.name;
            similarToolTips_ << similarToolTip(c);
        }
        column->addWidget(chips);
        auto* host = new QWidget(warningHost_);
        auto* l = new QVBoxLayout(host);
        l->setContentsMargins(0, 8, 0, 0);
        l->addWidget(box);
        warningContent_ = host;
    }
    if (warningContent_) warningLayout_->addWidget(warningContent_);
}

QStringList CharacteristicFormDialog::similarNames() const { return similarNames_; }
QStringList CharacteristicFormDialog::similarToolTips() const { return similarToolTips_; }
QString CharacteristicFormDialog::errorText() const { return error_->isHidden() ? QString() : error_->text(); }

void CharacteristicFormDialog::buildTypeSection() {
    if (typeContent_) {
        typeContent_->hide();
        typeContent_->deleteLater();
    }
    manageValues_ = nullptr;
    typeContent_ = new QWidget(typeSection_);
    auto* column = new QVBoxLayout(typeContent_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    const CharacteristicType type = selectedType();
    switch (type) {
    case CharacteristicType::text: sectionTitle_ = trKey("characteristics.library.sectionText"); break;
    case CharacteristicType::number: sectionTitle_ = trKey("characteristics.library.sectionNumber"); break;
    case CharacteristicType::date: sectionTitle_ = trKey("characteristics.library.sectionDate"); break;
    case CharacteristicType::boolean: sectionTitle_ = trKey("characteristics.library.sectionBoolean"); break;
    case CharacteristicType::selection:
    case CharacteristicType::multiSelection: sectionTitle_ = trKey("characteristics.library.sectionSelection"); break;
    }
    auto* heading = new AppLabel(sectionTitle_, AppTextStyles::bodySmall().withWeight(700), typeContent_);
    heading->setColor(&AppThemeColors::onSurfaceMuted);
    column->addWidget(heading);
    // these inputs are shown but not saved: the record has no field for them
    switch (type) {
    case CharacteristicType::text:
        column->addWidget(new CustomTextField(trKey("characteristics.maxLength"), singleLine(), typeContent_));
        break;
    case CharacteristicType::number: {
        auto* row = new QHBoxLayout;
        row->setSpacing(16);
        row->addWidget(new CustomTextField(trKey("characteristics.unitExample"), singleLine(), typeContent_), 1);
        row->addWidget(new CustomTextField(trKey("characteristics.decimals"), singleLine(), typeContent_), 1);
        column->addLayout(row);
        break;
    }
    case CharacteristicType::date:
        column->addWidget(labelledChoice(
            trKey("characteristics.library.dateFormat"),
            {QStringLiteral("YYYY-MM-DD"), QStringLiteral("DD/MM/YYYY"), QStringLiteral("MM/DD/YYYY")}, typeContent_));
        break;
    case CharacteristicType::boolean:
        column->addWidget(
            labelledChoice(trKey("characteristics.library.defaultValue"),
                           {trKey("characteristics.library.valueTrue"), trKey("characteristics.library.valueFalse"),
                            trKey("characteristics.library.valueNone")},
                           typeContent_));
        break;
    case CharacteristicType::selection:
    case CharacteristicType::multiSelection: {
        auto* manage =
            new SecondaryButton(trKey("characteristics.manageValues"), {}, QStringLiteral("list"), typeContent_);
        if (edited_) {
            const Characteristic stored = *edited_;
            manage->setOnPressed([this, stored] { showManageCharacteristicOptionsDialog(this, cubit_, stored); });
        }
        manageValues_ = manage;
        column->addWidget(manage, 0, Qt::AlignLeading);
        if (!edited_) {
            column->setSpacing(6);
            auto* hint =
                new AppLabel(trKey("characteristics.library.saveFirstHint"), AppTextStyles::bodySmall(), typeContent_);
            hint->setMaxLines(0);
            hint->setColor(&AppThemeColors::onSurfaceVariant);
            column->addWidget(hint);
        }
        break;
    }
    }
    typeLayout_->addWidget(typeContent_);
}

QCoro::Task<> CharacteristicFormDialog::save() {
    if (saving_) co_return;
    if (CharacteristicFormLogic::validateName(name_->text())) co_return;
    const Characteristic characteristic = CharacteristicFormLogic::buildCharacteristic(
        edited_, internalId_->text(), active_->isChecked(), name_->text(), selectedType());
    QPointer<CharacteristicFormDialog> self(this);
    auto cubit = cubit_;
    saving_ = true;
    save_->setLoading(true);
    error_->hide();
    auto saved = cubit->saveCharacteristic(characteristic);
    const std::optional<QString> failure = co_await saved;
    if (!self) co_return;
    saving_ = false;
    save_->setLoading(false);
    if (failure) {
        // the store refused it (a duplicate internal key, say): keep the input
        error_->setText(*failure);
        error_->show();
        co_return;
    }
    if (isVisible()) accept();
}

void CharacteristicFormDialog::done(int result) {
    if (!closed_) {
        closed_ = true;
        nameTimer_.stop();
        cubit_->clearSimilarCharacteristics();
    }
    AppDialog::done(result);
}

QCoro::Task<bool> showCharacteristicFormDialog(QWidget* context, std::shared_ptr<CharacteristicsCubit> cubit,
                                               std::optional<Characteristic> characteristic) {
    auto* dialog = new CharacteristicFormDialog(std::move(cubit), std::move(characteristic),
                                                context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    const int code = co_await done;
    co_return code == QDialog::Accepted;
}

}  // namespace characteristics
