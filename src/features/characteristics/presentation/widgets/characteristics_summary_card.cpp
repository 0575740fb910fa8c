#include "features/characteristics/presentation/widgets/characteristics_summary_card.h"

#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/themed_divider.h"
#include "features/characteristics/presentation/dialogs/characteristics_details_dialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

class StatPill : public QWidget {
public:
    StatPill(const QString& text, ThemeColor color, ThemeColor fill, ThemeColor border, QWidget* parent)
        : QWidget(parent), text_(text.toUpper()), color_(color), fill_(fill), border_(border) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        const QFontMetrics fm(font());
        return {fm.horizontalAdvance(text_) + 16, 20};
    }
    QFont font() const {
        QFont f = AppFonts::ui(10, 700);
        f.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
        return f;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(border_.resolve(), 1));
        p.setBrush(fill_.resolve());
        p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
        p.setFont(font());
        p.setPen(color_.resolve());
        p.drawText(rect(), Qt::AlignCenter, text_);
    }

private:
    QString text_;
    ThemeColor color_, fill_, border_;
};

// One characteristic: type tile, name and requirement on the left, the value on the right.
class SummaryRow : public DecoratedBox {
public:
    SummaryRow(const CharacteristicDisplayValue& value, const CharacteristicOptionsMap& options, QWidget* parent)
        : DecoratedBox(
              [](const DecoratedBox& box) {
                  BoxDecoration d;
                  if (box.underMouse()) d.fill = ThemeColor(&AppThemeColors::surfaceContainerLow, 0.6).resolve();
                  d.radii = CornerRadii::all(8);
                  return d;
              },
              parent) {
        setHoverTracking(true);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(10);
        auto* left = new QWidget(this);
        auto* leftRow = new QHBoxLayout(left);
        leftRow->setContentsMargins(0, 0, 0, 0);
        leftRow->setSpacing(8);
        auto* tile = new DecoratedBox(
            [](const DecoratedBox&) {
                BoxDecoration d;
                d.fill = AppTheme::colors().surfaceContainer;
                d.radii = CornerRadii::all(6);
                return d;
            },
            left);
        tile->setFixedSize(26, 26);
        auto* tileLayout = new QHBoxLayout(tile);
        tileLayout->setContentsMargins(0, 0, 0, 0);
        tileLayout->addWidget(
            new MaterialIconView(characteristicTypeIcon(value.characteristic.type), 15, &AppThemeColors::primary, tile),
            0, Qt::AlignCenter);
        leftRow->addWidget(tile);
        auto* name = new AppLabel(value.characteristic.name, AppTextStyles::bodySmall().withWeight(600), left);
        leftRow->addWidget(name, 1);
        leftRow->addWidget(new CharacteristicRequirementBadge(value.characteristic.isRequired, left));
        row->addWidget(left, 4);
        QWidget* shown = value.buildValueWidget(options, 1, 13.0, this);
        shown->setToolTip(value.isEmpty ? trKey("characteristics.library.notSet") : value.searchText);
        row->addWidget(shown, 5);
    }
};

}  // namespace

CharacteristicsSummaryCard::CharacteristicsSummaryCard(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)) {
    const int total = int(inputs_.characteristics.size());
    int required = 0;
    for (const auto& c : inputs_.characteristics) required += c.isRequired ? 1 : 0;

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new MaterialIconView(QStringLiteral("tune"), 18, &AppThemeColors::primary, this));
    header->addWidget(new AppLabel(trKey("characteristics.library.cardTitle"), AppTextStyles::title(), this));
    const QString count = trPlural("characteristics.library.count", total);
    auto addPill = [&](StatPill* pill, const QString& text) {
        header->addWidget(pill);
        pills_ << text.toUpper();
    };
    addPill(new StatPill(count, &AppThemeColors::primary, ThemeColor(&AppThemeColors::primary, 0.10),
                         ThemeColor(&AppThemeColors::primary, 0.35), this),
            count);
    if (total > 0) {
        const QString req =
            trKey("characteristics.library.requiredCount", {{QStringLiteral("count"), QString::number(required)}});
        const QString opt = trKey("characteristics.library.optionalCount",
                                  {{QStringLiteral("count"), QString::number(total - required)}});
        addPill(new StatPill(req, &AppThemeColors::warning, ThemeColor(&AppThemeColors::warning, 0.10),
                             ThemeColor(&AppThemeColors::warning, 0.40), this),
                req);
        addPill(
            new StatPill(opt, &AppThemeColors::onSurfaceMuted, Qt::transparent, &AppThemeColors::outlineVariant, this),
            opt);
    }
    header->addStretch(1);
    if (total > 0) {
        auto* button = new QToolButton(this);
        button->setText(trKey("characteristics.viewAll"));
        button->setIcon(MaterialIcons::icon(QStringLiteral("open_in_full"), AppTheme::colors().primary, 16));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, [this] { openDetails(); });
        header->addWidget(button);
        viewAll_ = button;
    }
    column->addLayout(header);

    if (total == 0) {
        auto* empty = new AppLabel(trKey("characteristics.library.noneAssigned"), AppTextStyles::bodySmall(), this);
        empty->setColor(&AppThemeColors::onSurfaceMuted);
        empty->setAlignment(Qt::AlignHCenter);
        column->addSpacing(8);
        column->addWidget(empty);
        column->addSpacing(8);
        return;
    }
    rows_ = std::min(maxRows, total);
    for (int i = 0; i < rows_; ++i) {
        if (i > 0) column->addWidget(themedDivider(this));
        const auto value = CharacteristicDisplayValue::resolve(inputs_.characteristics[i],
                                                               inputs_.optionsByCharacteristic, inputs_.productValues);
        column->addWidget(new SummaryRow(value, inputs_.optionsByCharacteristic, this));
    }
    if (total > maxRows) {
        column->addWidget(themedDivider(this));
        auto* link = new QToolButton(this);
        link->setText(trKey("characteristics.library.moreViewAll",
                            {{QStringLiteral("count"), QString::number(total - maxRows)}}));
        link->setAutoRaise(true);
        link->setCursor(Qt::PointingHandCursor);
        link->setStyleSheet(
            QStringLiteral("QToolButton { font-weight: 600; color: %1; }").arg(AppTheme::colors().primary.name()));
        connect(link, &QToolButton::clicked, this, [this] { openDetails(); });
        column->addWidget(link, 0, Qt::AlignHCenter);
        more_ = link;
    }
}

void CharacteristicsSummaryCard::openDetails() {
    if (inputs_.characteristics.isEmpty()) return;
    CharacteristicsDetailsDialog::show(this, inputs_);
}

void CharacteristicsSummaryCard::mouseDoubleClickEvent(QMouseEvent* event) {
    openDetails();
    event->accept();
}

void CharacteristicsSummaryCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(AppTheme::colors().outlineVariant, 1));
    p.setBrush(AppTheme::colors().surface);
    p.drawRoundedRect(box, 12, 12);
}
