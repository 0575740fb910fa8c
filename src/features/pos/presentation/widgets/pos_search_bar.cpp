#include "features/pos/presentation/widgets/pos_search_bar.h"

#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "features/pos/presentation/widgets/pos_theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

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
    chip_ = new QWidget(this);
    chip_->setObjectName(QStringLiteral("categoriesChip"));
    chip_->setAttribute(Qt::WA_StyledBackground);
    auto* chipRow = new QHBoxLayout(chip_);
    chipRow->setContentsMargins(10, 4, 12, 4);
    chipRow->setSpacing(6);
    chipIcon_ = new QLabel(chip_);
    chipText_ = new QLabel(trKey("pos.categoriesLabel"), chip_);
    chipRow->addWidget(chipIcon_);
    chipRow->addWidget(chipText_);
    row->addWidget(chip_);
    connect(field_, &QLineEdit::textChanged, this, &PosSearchBar::textChanged);
    restyle();
    AppTheme::onChange(this, [this] { restyle(); });
}

void PosSearchBar::restyle() {
    const auto& colors = PosThemeContext::posColors(this);
    scanner_->setPixmap(MaterialIcons::pixmap(QStringLiteral("qr_code_scanner"), colors.textMuted, 22));
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: %1; font-size: 14px; }")
                              .arg(css(colors.textPrimary)));
    chip_->setStyleSheet(QStringLiteral("#categoriesChip { background: %1; border-radius: 10px; }").arg(css(colors.accentSoft)));
    chipIcon_->setPixmap(MaterialIcons::pixmap(QStringLiteral("tune"), colors.accent, 18));
    chipText_->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(css(colors.accent)));
    update();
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
