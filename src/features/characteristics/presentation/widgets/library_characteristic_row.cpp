#include "features/characteristics/presentation/widgets/library_characteristic_row.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/wrap_layout.h"
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"
#include "features/characteristics/presentation/dialogs/quick_assignment_dialog.h"
#include "features/characteristics/presentation/widgets/characteristic_display_value.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace characteristics {

namespace {

QString rowTypeIcon(CharacteristicType type) {
    switch (type) {
    case CharacteristicType::text: return QStringLiteral("description");
    case CharacteristicType::number: return QStringLiteral("straighten");
    case CharacteristicType::date: return QStringLiteral("calendar_today");
    case CharacteristicType::boolean: return QStringLiteral("toggle_on");
    case CharacteristicType::selection: return QStringLiteral("palette");
    case CharacteristicType::multiSelection: return QStringLiteral("checklist");
    }
    return {};
}

// _NeedsConfigurationBadge: a warning pill that opens the edit form.
class NeedsConfigurationBadge : public DecoratedBox {
public:
    NeedsConfigurationBadge(std::function<void()> onEdit, QWidget* parent)
        : DecoratedBox(
              [](const DecoratedBox&) {
                  BoxDecoration d;
                  QColor fill = AppTheme::colors().warning;
                  fill.setAlphaF(0.12);
                  QColor border = AppTheme::colors().warning;
                  border.setAlphaF(0.40);
                  d.fill = fill;
                  d.border = border;
                  d.radii = CornerRadii::all(999);
                  return d;
              },
              parent),
          onEdit_(std::move(onEdit)) {
        setObjectName(QStringLiteral("needsConfigurationBadge"));
        setCursor(Qt::PointingHandCursor);
        setToolTip(trKey("characteristics.library.needsConfigurationTip"));
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(6, 2, 8, 2);
        row->setSpacing(4);
        row->addWidget(new MaterialIconView(QStringLiteral("warning_amber"), 11, &AppThemeColors::warning, this));
        auto* text = new AppLabel(trKey("characteristics.library.needsConfiguration"),
                                  AppTextStyle{AppFonts::mono(9, 600), {}, 0}, this);
        text->setColor(&AppThemeColors::warning);
        row->addWidget(text);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onEdit_) onEdit_();
    }

private:
    std::function<void()> onEdit_;
};

QWidget* categoryChip(const QString& text, QWidget* parent) {
    auto* chip = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            QColor fill = AppTheme::colors().primary;
            fill.setAlphaF(0.08);
            d.fill = fill;
            d.radii = CornerRadii::all(4);
            return d;
        },
        parent);
    auto* l = new QHBoxLayout(chip);
    l->setContentsMargins(6, 2, 6, 2);
    auto* label = new AppLabel(text, AppTextStyle{AppFonts::mono(10, 500), {}, 0}, chip);
    label->setColor(&AppThemeColors::primary);
    l->addWidget(label);
    return chip;
}

// Fixed English texts keep their reading order in a right-to-left layout.
QString leftToRight(const QString& text) { return QChar(0x200E) + text + QChar(0x200E); }

QWidget* fixedCell(int width, QWidget* parent) {
    auto* cell = new QWidget(parent);
    cell->setFixedWidth(width);
    return cell;
}

}  // namespace

bool needsConfiguration(const Characteristic& c) {
    return c.isActive && characteristicTypeHasOptions(c.type) && c.optionsCount == 0;
}

LibraryCharacteristicRow::LibraryCharacteristicRow(Characteristic characteristic, bool selected,
                                                   std::function<void(bool)> onToggle, std::function<void()> onEdit,
                                                   std::function<void(QPoint)> onContext,
                                                   std::shared_ptr<CharacteristicsCubit> cubit, QWidget* parent)
    : QWidget(parent),
      characteristic_(std::move(characteristic)),
      selected_(selected),
      onEdit_(std::move(onEdit)),
      onContext_(std::move(onContext)),
      cubit_(std::move(cubit)) {
    setAttribute(Qt::WA_Hover);
    background_ = targetBackground();
    fade_ = new QVariantAnimation(this);
    fade_->setDuration(150);
    connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        background_ = v.value<QColor>();
        update();
    });
    AppTheme::onChange(this, [this] {
        background_ = targetBackground();
        update();
    });

    const Characteristic& c = characteristic_;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(0);

    // selection
    check_ = new QCheckBox(this);
    check_->setChecked(selected_);
    connect(check_, &QCheckBox::clicked, this, [onToggle = std::move(onToggle)](bool checked) {
        if (onToggle) onToggle(checked);
    });
    auto* selectCell = fixedCell(LibraryColumns::selection, this);
    auto* selectLayout = new QHBoxLayout(selectCell);
    selectLayout->setContentsMargins(0, 0, 8, 0);
    selectLayout->addWidget(check_, 0, Qt::AlignLeading | Qt::AlignVCenter);
    row->addWidget(selectCell);

    // name
    auto* nameCell = new QWidget(this);
    auto* nameRow = new QHBoxLayout(nameCell);
    nameRow->setContentsMargins(0, 0, 8, 0);
    nameRow->setSpacing(12);
    auto* tile = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            QColor fill = AppTheme::colors().secondaryContainer;
            fill.setAlphaF(0.5);
            d.fill = fill;
            d.radii = CornerRadii::all(4);
            return d;
        },
        nameCell);
    tile->setFixedSize(32, 32);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(new MaterialIconView(rowTypeIcon(c.type), 18, &AppThemeColors::primary, tile), 0,
                          Qt::AlignCenter);
    nameRow->addWidget(tile, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* name = new AppLabel(c.name, AppTextStyles::bodySmall().withWeight(700), nameCell);
    name->setColor(&AppThemeColors::onSurface);
    texts->addWidget(name);
    auto* key = new AppLabel(c.internalKey, AppTextStyle{AppFonts::mono(10), {}, 0}, nameCell);
    key->setColor(&AppThemeColors::onSurfaceVariant);
    texts->addWidget(key);
    if (needsConfiguration(c)) {
        texts->addSpacing(4);
        badge_ = new NeedsConfigurationBadge(
            [this] {
                if (onEdit_) onEdit_();
            },
            nameCell);
        texts->addWidget(badge_, 0, Qt::AlignLeading);
    }
    nameRow->addLayout(texts, 1);
    row->addWidget(nameCell, LibraryColumns::nameFlex);

    // type
    auto* typeCell = new QWidget(this);
    auto* typeLayout = new QHBoxLayout(typeCell);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->addWidget(new CharacteristicTypeChip(c.type, typeCell), 0, Qt::AlignCenter);
    row->addWidget(typeCell, LibraryColumns::typeFlex);

    // assigned categories
    auto* categoriesCell = new QWidget(this);
    auto* wrap = new WrapLayout(categoriesCell, 4, 4);
    wrap->setContentsMargins(8, 0, 8, 0);
    if (c.assignedCategories.isEmpty()) {
        auto* none = new AppLabel(
            trKey("characteristics.library.unassigned"),
            [] {
                AppTextStyle s = AppTextStyles::bodySmall();
                s.font.setItalic(true);
                return s;
            }(),
            categoriesCell);
        none->setColor(&AppThemeColors::outlineVariant);
        wrap->addWidget(none);
        chipTexts_ << trKey("characteristics.library.unassigned");
    } else {
        for (int i = 0; i < c.assignedCategories.size() && i < 2; ++i) {
            wrap->addWidget(categoryChip(c.assignedCategories[i].name, categoriesCell));
            chipTexts_ << c.assignedCategories[i].name;
        }
        if (c.assignedCategories.size() > 2) {
            QStringList others;
            for (int i = 2; i < c.assignedCategories.size(); ++i) others << c.assignedCategories[i].name;
            const QString more = QStringLiteral("+") + QString::number(others.size());
            auto* chip = categoryChip(leftToRight(more), categoriesCell);
            overflowToolTip_ = others.join(QStringLiteral(", "));
            chip->setToolTip(overflowToolTip_);
            wrap->addWidget(chip);
            chipTexts_ << more;
        }
    }
    row->addWidget(categoriesCell, LibraryColumns::categoriesFlex);

    // usage
    usage_ = trPlural("characteristics.library.usageItems", c.productsCount);
    auto* usage = new AppLabel(usage_, AppTextStyles::bodySmall().withSize(10), this);
    usage->setAlignment(Qt::AlignHCenter);
    row->addWidget(usage, LibraryColumns::usageFlex);

    // status
    auto* statusCell = fixedCell(LibraryColumns::status, this);
    auto* statusLayout = new QHBoxLayout(statusCell);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    const bool active = c.isActive;
    auto* dot = new DecoratedBox(
        [active](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = active ? AppTheme::colors().success : AppTheme::colors().outlineVariant;
            d.radii = CornerRadii::all(4);
            return d;
        },
        statusCell);
    dot->setObjectName(active ? QStringLiteral("activeDot") : QStringLiteral("archivedDot"));
    dot->setFixedSize(8, 8);
    statusLayout->addWidget(dot, 0, Qt::AlignCenter);
    row->addWidget(statusCell);

    // actions
    auto* actionsCell = fixedCell(LibraryColumns::actions, this);
    auto* actions = new QHBoxLayout(actionsCell);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    actions->addStretch(1);
    edit_ = new AppIconButton(QStringLiteral("edit"), 18, &AppThemeColors::onSurfaceMuted, actionsCell);
    edit_->setToolTip(trKey("characteristics.editCharacteristic"));
    connect(edit_, &QAbstractButton::clicked, this, [this] {
        if (onEdit_) onEdit_();
    });
    actions->addWidget(edit_);
    more_ = new AppIconButton(QStringLiteral("more_vert"), 18, &AppThemeColors::onSurfaceMuted, actionsCell);
    more_->setToolTip(trKey("characteristics.moreActions"));
    connect(more_, &QAbstractButton::clicked, this, [this] {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 48px; padding: 0 16px; }"));
        auto* manage = menu->addAction(MaterialIcons::icon(QStringLiteral("link"), AppTheme::colors().onSurface, 18),
                                       trKey("characteristics.manageCategories"));
        manage->setData(QStringLiteral("manage"));
        auto* view =
            menu->addAction(MaterialIcons::icon(QStringLiteral("visibility"), AppTheme::colors().onSurface, 18),
                            trKey("characteristics.viewAssignments"));
        view->setData(QStringLiteral("view"));
        connect(menu, &QMenu::triggered, this, [this](QAction*) { openAssignment(); });
        menu->popup(more_->mapToGlobal(QPoint(0, more_->height())));
    });
    actions->addWidget(more_);
    row->addWidget(actionsCell);
}

void LibraryCharacteristicRow::openAssignment() {
    if (cubit_) showQuickAssignmentDialog(this, cubit_, characteristic_);
}

QStringList LibraryCharacteristicRow::categoryChipTexts() const { return chipTexts_; }
QString LibraryCharacteristicRow::overflowToolTip() const { return overflowToolTip_; }
QString LibraryCharacteristicRow::usageText() const { return usage_; }

void LibraryCharacteristicRow::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    check_->setChecked(selected);
    animateBackground();
}

QColor LibraryCharacteristicRow::targetBackground() const {
    const auto& colors = AppTheme::colors();
    QColor c;
    if (selected_) {
        c = colors.primaryContainer;
        c.setAlphaF(0.10);
        // over the table's own surface, so the tint reads in both themes
        QColor base = colors.surfaceContainerLowest;
        return QColor::fromRgbF(base.redF() * 0.9 + c.redF() * 0.1, base.greenF() * 0.9 + c.greenF() * 0.1,
                                base.blueF() * 0.9 + c.blueF() * 0.1);
    }
    c = colors.surfaceContainerLowest;
    if (hovered_) c.setAlphaF(0.5);
    return c;
}

void LibraryCharacteristicRow::animateBackground() {
    fade_->stop();
    fade_->setStartValue(background_);
    fade_->setEndValue(targetBackground());
    AppMotion::start(fade_);
}

void LibraryCharacteristicRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::colors().divider);
}

void LibraryCharacteristicRow::enterEvent(QEnterEvent* event) {
    hovered_ = true;
    animateBackground();
    QWidget::enterEvent(event);
}

void LibraryCharacteristicRow::leaveEvent(QEvent* event) {
    hovered_ = false;
    animateBackground();
    QWidget::leaveEvent(event);
}

void LibraryCharacteristicRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && onContext_) {
        onContext_(event->globalPosition().toPoint());
        return;
    }
    QWidget::mousePressEvent(event);
}

QWidget* buildLibraryHeaderRow(QWidget* parent) {
    auto* header = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().tableHeading;
            return d;
        },
        parent);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(0);
    auto heading = [header](const QString& text, Qt::Alignment align) {
        auto* label = new AppLabel(text.toUpper(), AppTextStyles::caption(), header);
        label->setColor(&AppThemeColors::onSurfaceMuted);
        label->setAlignment(align);
        return label;
    };
    row->addWidget(fixedCell(LibraryColumns::selection, header));
    row->addWidget(heading(trKey("characteristics.colName"), Qt::AlignLeading), LibraryColumns::nameFlex);
    row->addWidget(heading(trKey("characteristics.colType"), Qt::AlignHCenter), LibraryColumns::typeFlex);
    auto* categories = heading(trKey("characteristics.library.colCategories"), Qt::AlignLeading);
    categories->setContentsMargins(8, 0, 8, 0);
    row->addWidget(categories, LibraryColumns::categoriesFlex);
    row->addWidget(heading(trKey("characteristics.library.colUsage"), Qt::AlignHCenter), LibraryColumns::usageFlex);
    auto* status = heading(trKey("characteristics.colStatus"), Qt::AlignHCenter);
    status->setFixedWidth(LibraryColumns::status);
    row->addWidget(status);
    auto* actions = heading(trKey("characteristics.colActions"), Qt::AlignTrailing);
    actions->setFixedWidth(LibraryColumns::actions);
    row->addWidget(actions);
    return header;
}

}  // namespace characteristics
