#include "features/characteristics/presentation/widgets/assignment_insights_panel.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/themed_divider.h"
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"
#include "features/characteristics/presentation/dialogs/fixed_size_dialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace characteristics {

namespace {

struct InsightParts {
    QWidget* item;
    QWidget* tile;
    MaterialIconView* icon;
    AppLabel* text;
};

// _InsightItem: the icon on a tint of its colour, the title in small capitals and the text.
InsightParts insightItem(const QString& icon, std::function<AppThemeColors::Role()> role, const QString& title,
                         QWidget* parent) {
    auto* item = new QWidget(parent);
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* tile = new DecoratedBox(
        [role](const DecoratedBox&) {
            BoxDecoration d;
            QColor c = AppTheme::colors().*(role());
            c.setAlphaF(0.12);
            d.fill = c;
            d.radii = CornerRadii::all(8);
            return d;
        },
        item);
    tile->setFixedSize(32, 32);
    auto* tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    auto* iconView = new MaterialIconView(icon, 18, role(), tile);
    tileLayout->addWidget(iconView, 0, Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    column->setSpacing(4);
    auto* titleLabel = new AppLabel(title.toUpper(), AppTextStyles::caption(), item);
    titleLabel->setColor(&AppThemeColors::onSurface);
    column->addWidget(titleLabel);
    auto* text = new AppLabel(QString(), AppTextStyles::bodySmall(), item);
    text->setMaxLines(0);
    text->setColor(&AppThemeColors::onSurfaceVariant);
    column->addWidget(text);
    row->addLayout(column, 1);
    return {item, tile, iconView, text};
}

}  // namespace

AssignmentInsightsPanel::AssignmentInsightsPanel(std::shared_ptr<CharacteristicsCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    auto* card = new DecoratedBox([this](const DecoratedBox&) { return cardOf(this); }, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(new MaterialIconView(QStringLiteral("lightbulb_outline"), 20, &AppThemeColors::primary, card));
    titleRow->addWidget(new AppLabel(trKey("characteristics.library.insightsTitle"), AppTextStyles::title(), card), 1);
    column->addLayout(titleRow);
    column->addSpacing(16);

    auto first = insightItem(
        QStringLiteral("link_off"), [this] { return warning_ ? &AppThemeColors::warning : &AppThemeColors::success; },
        trKey("characteristics.unassignedCharacteristics"), card);
    unassigned_ = first.text;
    unassignedIcon_ = first.icon;
    unassignedTile_ = first.tile;
    column->addWidget(first.item);
    column->addSpacing(12);
    column->addWidget(themedDivider(card, &AppThemeColors::outlineVariant));
    column->addSpacing(12);
    auto second = insightItem(
        QStringLiteral("trending_up"), [] { return &AppThemeColors::primary; },
        trKey("characteristics.averageAssignments"), card);
    average_ = second.text;
    column->addWidget(second.item);
    column->addSpacing(12);
    column->addWidget(themedDivider(card, &AppThemeColors::outlineVariant));
    column->addSpacing(12);
    auto third = insightItem(
        QStringLiteral("category"), [] { return &AppThemeColors::primary; }, trKey("characteristics.categoryDriven"),
        card);
    third.text->setText(trKey("characteristics.library.categoryDrivenText"));
    column->addWidget(third.item);

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

QString AssignmentInsightsPanel::unassignedText() const { return unassigned_->text(); }
QString AssignmentInsightsPanel::averageText() const { return average_->text(); }

void AssignmentInsightsPanel::render() {
    const auto& stats = cubit_->state().stats;
    warning_ = stats.unusedFieldsCount >= 1;
    unassignedIcon_->setColor(warning_ ? &AppThemeColors::warning : &AppThemeColors::success);
    unassignedTile_->update();
    unassigned_->setText(trPlural("characteristics.library.unassignedText", stats.unusedFieldsCount));
    average_->setText(
        trKey("characteristics.library.averageText",
              {{QStringLiteral("average"), QString::number(stats.avgCategoriesPerCharacteristic, 'f', 1)}}));
}

}  // namespace characteristics
