#include "features/characteristics/presentation/widgets/bulk_actions_bar.h"

#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

namespace characteristics {

namespace {

class FlatTextButton : public QToolButton {
public:
    FlatTextButton(const QString& text, const QString& icon, AppThemeColors::Role color, QWidget* parent)
        : QToolButton(parent), icon_(icon), color_(color) {
        setText(text);
        setCursor(Qt::PointingHandCursor);
        setAutoRaise(true);
        setToolButtonStyle(icon.isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
        setFont(AppTextStyles::button().font);
        restyle();
        AppTheme::onChange(this, [this] { restyle(); });
    }

private:
    void restyle() {
        const QColor c = AppTheme::colors().*color_;
        if (!icon_.isEmpty()) setIcon(MaterialIcons::icon(icon_, c, 18));
        QColor hover = c;
        hover.setAlphaF(0.08);
        setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; border-radius: 8px; padding: 6px 10px; "
                                     "background: transparent; } QToolButton:hover { background: %2; }")
                          .arg(c.name(QColor::HexArgb), hover.name(QColor::HexArgb)));
    }

    QString icon_;
    AppThemeColors::Role color_;
};

}  // namespace

QAbstractButton* flatTextButton(const QString& text, const QString& icon, AppThemeColors::Role color, QWidget* parent) {
    return new FlatTextButton(text, icon, color, parent);
}

BulkActionsBar::BulkActionsBar(int selectedCount, int pageRowCount, Actions actions, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 12, 6);
    row->setSpacing(4);
    auto* clear = new AppIconButton(QStringLiteral("close"), 18, &AppThemeColors::onSurface, this);
    clear->setToolTip(trKey("common.clear"));
    clear_ = clear;
    row->addWidget(clear);
    countText_ = trKey("characteristics.bulkSelectedCount", {{"count", QString::number(selectedCount)}});
    auto* count = new AppLabel(countText_, AppTextStyles::body().withWeight(600), this);
    count->setColor(&AppThemeColors::onSurface);
    row->addWidget(count);
    row->addSpacing(12);
    if (selectedCount < pageRowCount) {
        selectAll_ = flatTextButton(trKey("characteristics.bulkSelectAll", {{"count", QString::number(pageRowCount)}}),
                                    QString(), &AppThemeColors::primary, this);
        row->addWidget(selectAll_);
    }
    row->addStretch(1);
    export_ = flatTextButton(trKey("characteristics.bulkExportSelected"), QStringLiteral("download"),
                             &AppThemeColors::onSurface, this);
    row->addWidget(export_);
    archive_ = flatTextButton(trKey("characteristics.bulkArchive"), QStringLiteral("archive"),
                              &AppThemeColors::onSurface, this);
    row->addWidget(archive_);
    delete_ =
        flatTextButton(trKey("characteristics.bulkDelete"), QStringLiteral("delete"), &AppThemeColors::error, this);
    row->addWidget(delete_);

    auto wire = [this](QAbstractButton* button, std::function<void()> action) {
        if (!button) return;
        connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] {
            if (action) action();
        });
    };
    wire(selectAll_, std::move(actions.selectAll));
    wire(clear_, std::move(actions.clear));
    wire(archive_, std::move(actions.archive));
    wire(export_, std::move(actions.exportSelected));
    wire(delete_, std::move(actions.remove));
}

QString BulkActionsBar::countText() const { return countText_; }

void BulkActionsBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QColor tint = AppTheme::colors().primaryContainer;
    tint.setAlphaF(0.14);
    painter.fillRect(rect(), tint);
}

}  // namespace characteristics
