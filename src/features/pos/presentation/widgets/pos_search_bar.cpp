#include "features/pos/presentation/widgets/pos_search_bar.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "features/pos/presentation/widgets/pos_theme_colors.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace pos {

PosSearchBar::PosSearchBar(QWidget* parent) : QWidget(parent) {
    setFixedHeight(52);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6, 8, 6);
    row->setSpacing(10);
    scanner_ = new QLabel(this);
    scanner_->setFixedSize(22, 22);
    row->addWidget(scanner_);
    field_ = new QLineEdit(this);
    field_->setPlaceholderText(trKey("pos.searchHint"));
    field_->setFrame(false);
    row->addWidget(field_, 1);
    chip_ = new QPushButton(this);
    chip_->setObjectName(QStringLiteral("categoriesChip"));
    chip_->setCursor(Qt::PointingHandCursor);
    chip_->setFocusPolicy(Qt::NoFocus);  // the keyboard stays with the search, for the scanner
    chip_->setIconSize(QSize(18, 18));
    chip_->setFixedHeight(34);
    menu_ = new QMenu(chip_);
    chip_->setMenu(menu_);
    row->addWidget(chip_, 0, Qt::AlignVCenter);
    setCategories({});
    connect(field_, &QLineEdit::textChanged, this, &PosSearchBar::textChanged);
    restyle();
    AppTheme::onChange(this, [this] { restyle(); });
}

void PosSearchBar::restyle() {
    const auto& colors = PosThemeContext::posColors(this);
    scanner_->setPixmap(MaterialIcons::pixmap(QStringLiteral("qr_code_scanner"), colors.textMuted, 22));
    field_->setStyleSheet(
        QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; font-size: 14px; }")
            .arg(css(colors.textPrimary)));
    chip_->setStyleSheet(QStringLiteral("#categoriesChip { background: %1; color: %2; font-weight: 600; border: none; "
                                        "border-radius: 10px; padding: 0 12px 0 10px; min-height: 0; } "
                                        "#categoriesChip::menu-indicator { image: none; width: 0; }")
                             .arg(css(colors.accentSoft), css(colors.accent)));
    chip_->setIcon(MaterialIcons::icon(QStringLiteral("tune"), colors.accent, 18));
    update();
}

void PosSearchBar::setCategories(const QStringList& categories) {
    categories_ = categories;
    // A category that is gone shows every product again.
    if (!category_.isEmpty() && !categories_.contains(category_)) chooseCategory({});
    menu_->clear();
    auto* group = new QActionGroup(menu_);
    auto add = [this, group](const QString& text, const QString& category) {
        QAction* action = menu_->addAction(text);
        action->setCheckable(true);
        action->setChecked(category == category_);
        action->setData(category);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, category] { chooseCategory(category); });
    };
    add(trKey("pos.categories.all"), {});
    if (!categories_.isEmpty()) menu_->addSeparator();
    for (const QString& category : categories_) add(category, category);
    showCategory();
}

void PosSearchBar::chooseCategory(const QString& category) {
    if (category == category_) return;
    category_ = category;
    for (QAction* action : menu_->actions())
        if (action->isCheckable()) action->setChecked(action->data().toString() == category_);
    showCategory();
    Q_EMIT categoryChosen(category_);
}

void PosSearchBar::showCategory() {
    const QString text = category_.isEmpty() ? trKey("pos.categoriesLabel") : category_;
    chip_->setText(chip_->fontMetrics().elidedText(text, Qt::ElideRight, 150));
    chip_->setToolTip(category_.isEmpty()
                          ? trKey("pos.categories.tooltip")
                          : trKey("pos.categories.chosenTooltip", {{QStringLiteral("name"), category_}}));
}

void PosSearchBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto& colors = PosThemeContext::posColors(this);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -3);
    QPainterPath shadow;
    shadow.addRoundedRect(box.translated(0, 2), 14, 14);
    painter.fillPath(shadow, QColor(0, 0, 0, 14));
    painter.setPen(QPen(colors.border, 1));
    painter.setBrush(colors.surface);
    painter.drawRoundedRect(box, 14, 14);
}

}  // namespace pos
