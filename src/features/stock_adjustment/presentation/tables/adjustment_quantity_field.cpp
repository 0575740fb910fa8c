#include "features/stock_adjustment/presentation/tables/adjustment_quantity_field.h"

#include "core/format/number_input.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolTip>

namespace stock_adjustment {

AdjustmentQuantityField::AdjustmentQuantityField(const StockAdjustmentItemModel& item,
                                                 std::function<void(qint64)> onChanged, QWidget* parent)
    : QLineEdit(parent), item_(item), onChanged_(std::move(onChanged)) {
    setFrame(false);
    // The theme's field frame would cover the state colours painted below.
    setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0 6px; }"));
    setAlignment(Qt::AlignCenter);
    setFont(AppFonts::mono(13, 700));
    setMinimumWidth(64);
    setMaximumWidth(96);
    setFixedHeight(36);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    setText(textFor(item.adjustmentQuantity));
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { setError(parse(text).error.value_or(QString())); });
    refreshColors();
    AppTheme::onChange(this, [this] { refreshColors(); });
}

QString AdjustmentQuantityField::textFor(qint64 quantity) {
    if (quantity > 0) return QLatin1Char('+') + QString::number(quantity);
    if (quantity < 0) return QString::number(quantity);
    return {};
}

AdjustmentQuantityField::Parsed AdjustmentQuantityField::parse(const QString& text) {
    const QString plain = text.trimmed();
    if (plain == QLatin1String("-") || plain == QLatin1String("+")) return {};
    constexpr NumberInput::Rules rules{.allowNegative = true, .allowEmpty = true, .maxDecimals = 0};
    const NumberInput::Result read = NumberInput::read(plain, rules);
    if (read.problem) return {0, NumberInput::message(*read.problem, rules)};
    return {static_cast<qint64>(read.value), std::nullopt};
}

void AdjustmentQuantityField::setItem(const StockAdjustmentItemModel& item) {
    // A row shows another line once one above it is removed.
    const bool changed = item.adjustmentQuantity != item_.adjustmentQuantity || item.id != item_.id;
    item_ = item;
    if (changed && !hasFocus()) {
        setText(textFor(item.adjustmentQuantity));
        setError(QString());
    }
    refreshColors();
}

void AdjustmentQuantityField::setError(const QString& error) {
    if (error == error_) return;
    error_ = error;
    setToolTip(error);
    if (error.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(QPoint(0, height())), error, this);
    update();
}

void AdjustmentQuantityField::submit() {
    const Parsed parsed = parse(text());
    if (parsed.error) {
        setError(*parsed.error);
        return;
    }
    setError(QString());
    const qint64 quantity = parsed.quantity;
    // The callback may rebuild the row; the text follows from what was submitted.
    if (quantity > 0)
        setText(textFor(quantity));
    else if (quantity == 0)
        clear();
    if (onChanged_) onChanged_(quantity);
}

bool AdjustmentQuantityField::commit() {
    const Parsed parsed = parse(text());
    if (parsed.error) {
        setError(*parsed.error);
        return false;
    }
    if (parsed.quantity != item_.adjustmentQuantity) submit();
    return true;
}

void AdjustmentQuantityField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter) submit();
    QLineEdit::keyPressEvent(event);  // passes Enter on, so the page still sees Ctrl+Enter
    if (enter && error_.isEmpty() && onEntered_) onEntered_();
}

void AdjustmentQuantityField::focusOutEvent(QFocusEvent* event) {
    // The window losing focus (or closing) leaves the field focused within it.
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason) submit();
    QLineEdit::focusOutEvent(event);
}

QColor AdjustmentQuantityField::borderColor() const {
    const auto& c = AppTheme::colors();
    if (!error_.isEmpty()) return c.error;
    if (hasFocus()) return c.primary;
    return item_.newStock() > 0 ? c.outlineVariant : c.error;
}

QColor AdjustmentQuantityField::fillColor() const {
    const auto& c = AppTheme::colors();
    return item_.newStock() >= 0 ? c.surface : withOpacity(c.error, 0.08);
}

QColor AdjustmentQuantityField::textColor() const {
    const auto& c = AppTheme::colors();
    if (item_.adjustmentQuantity > 0) return c.primary;
    if (item_.adjustmentQuantity < 0) return c.error;
    return c.onSurface;
}

void AdjustmentQuantityField::refreshColors() {
    QPalette p = palette();
    p.setColor(QPalette::Text, textColor());
    p.setColor(QPalette::Base, Qt::transparent);
    setPalette(p);
    update();
}

void AdjustmentQuantityField::paintEvent(QPaintEvent* event) {
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal width = hasFocus() ? 1.5 : 1.0;
        const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
        painter.setPen(QPen(borderColor(), width));
        painter.setBrush(fillColor());
        painter.drawRoundedRect(box, 8, 8);
    }
    QLineEdit::paintEvent(event);
}

}  // namespace stock_adjustment
