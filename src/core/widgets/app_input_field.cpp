/*
 * Wraps a real Qt editor, a QLineEdit when maxLines is 1 and a QTextEdit otherwise, and paints the
 * box, the outline and the hint around it. The decoration setters store a value and refresh what
 * depends on it: the painting, the row of widgets or the text below. Those three read the look
 * through currentDecoration(), which evaluates the decoration function again and lays the field's
 * overrides on top. Edits and focus changes in the editor come back through signals and an event
 * filter, because the outline and the hint belong to this widget.
 */
#include "core/widgets/app_input_field.h"

#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/material_icon_view.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextEdit>
#include <QTextOption>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString css(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}
}  // namespace

AppInputField::AppInputField(DecorationFn decoration, int maxLines, QWidget* parent)
    : QWidget(parent), decoration_(std::move(decoration)), maxLines_(maxLines), textStyle_(AppTextStyles::body()) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    frame_ = new QWidget(this);
    row_ = new QHBoxLayout(frame_);
    row_->setSpacing(8);
    column->addWidget(frame_);

    prefixLabel_ = new AppLabel({}, textStyle_, frame_);
    prefixLabel_->setColor(&AppThemeColors::onSurfaceVariant);
    prefixLabel_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    prefixLabel_->hide();

    if (maxLines_ == 1) {
        line_ = new QLineEdit(frame_);
        line_->setFrame(false);
        line_->setAttribute(Qt::WA_MacShowFocusRect, false);
        connect(line_, &QLineEdit::textChanged, this, [this](const QString& t) {
            // The hint is painted by this widget, so it must repaint when the text becomes empty
            // or stops being so.
            update();
            Q_EMIT textChanged(t);
        });
        // Forwarded for the single-line editor alone; a multi-line field does not emit
        // editingFinished.
        connect(line_, &QLineEdit::editingFinished, this, &AppInputField::editingFinished);
    } else {
        multi_ = new QTextEdit(frame_);
        multi_->setAcceptRichText(false);
        multi_->setFrameShape(QFrame::NoFrame);
        multi_->setTabChangesFocus(true);
        multi_->document()->setDocumentMargin(0);
        multi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        multi_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        multi_->setLineWrapMode(QTextEdit::WidgetWidth);
        connect(multi_->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { updateMultiLineHeight(); });
        connect(multi_, &QTextEdit::textChanged, this, [this] {
            update();
            Q_EMIT textChanged(multi_->toPlainText());
        });
    }
    // Focus arrives at the editor, not at this widget, so the filter is what lets the outline
    // follow it.
    editor()->installEventFilter(this);
    editor()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    below_ = new AppLabel({}, AppTextStyles::bodySmall().withSize(12), this);
    below_->setMaxLines(2);
    below_->setContentsMargins(0, 0, 0, 0);
    // This spacer has to stay item 1 of the column, between the frame and the text below:
    // updateBelowText() finds it by that index to set its height.
    column->addSpacing(0);
    column->addWidget(below_);
    below_->hide();

    rebuildDecorationWidgets();
    applyEditorStyle();
    applyDirection();
    // The style sheet holds colours resolved when it was made, so a theme change has to write it
    // again. The text style is first brought to the current scale, because the font and the
    // heights come from it.
    AppTheme::onChange(this, [this] {
        textStyle_ = textStyle_.atCurrentScale();
        applyEditorStyle();
        rebuildDecorationWidgets();
        update();
    });
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QWidget* AppInputField::editor() const { return line_ ? static_cast<QWidget*>(line_) : static_cast<QWidget*>(multi_); }

QString AppInputField::text() const { return line_ ? line_->text() : multi_->toPlainText(); }

void AppInputField::setText(const QString& text) {
    // An equal text is left alone, which keeps the cursor in place and sends no textChanged.
    if (text == this->text()) return;
    if (line_) {
        line_->setText(text);
    } else {
        multi_->setPlainText(text);
    }
}

void AppInputField::setHint(const QString& hint) {
    hintOverride_ = hint;
    // The flag, not the string, marks the override, so an empty hint can hide the decoration's
    // own.
    hasHintOverride_ = true;
    update();
}

void AppInputField::setObscureText(bool obscure) {
    if (line_) line_->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
}

// A non-empty error replaces the supporting text and selects the error outline; an empty one ends
// both.
void AppInputField::setErrorText(const QString& error) {
    error_ = error;
    updateBelowText();
    update();
}

void AppInputField::setSupportingText(const QString& text) {
    supportingOverride_ = text;
    hasSupportingOverride_ = true;
    updateBelowText();
}

void AppInputField::setPrefixText(const QString& text) {
    prefixTextOverride_ = text;
    hasPrefixTextOverride_ = true;
    rebuildDecorationWidgets();
}

void AppInputField::setHintStyle(const AppTextStyle& style) {
    hintStyle_ = style;
    update();
}

void AppInputField::setTextStyle(const AppTextStyle& style) {
    textStyle_ = style;
    applyEditorStyle();
}

void AppInputField::setReadOnly(bool readOnly) {
    if (line_) line_->setReadOnly(readOnly);
    if (multi_) multi_->setReadOnly(readOnly);
}

void AppInputField::setInputMethodHints(Qt::InputMethodHints hints) { editor()->setInputMethodHints(hints); }

void AppInputField::setPrefixWidget(QWidget* widget) {
    // The field disposes of the widget it was given once another, or null, takes its place. With
    // null the decoration's icon, if it names one, comes back.
    if (prefixWidget_) prefixWidget_->deleteLater();
    prefixWidget_ = widget;
    rebuildDecorationWidgets();
}

void AppInputField::setSuffixWidget(QWidget* widget) {
    if (suffixWidget_) suffixWidget_->deleteLater();
    suffixWidget_ = widget;
    rebuildDecorationWidgets();
}

// Keeps no copy of the decoration, so each call fits the current theme; without a function it
// falls back to AppDecorations::inputField(). The overrides go on last and win.
InputDecoration AppInputField::currentDecoration() const {
    InputDecoration d = decoration_ ? decoration_() : AppDecorations::inputField(this);
    if (hasHintOverride_) d.hint = hintOverride_;
    if (hasSupportingOverride_) d.supportingText = supportingOverride_;
    if (hasPrefixTextOverride_) d.prefixText = prefixTextOverride_;
    if (hintStyle_) d.hintStyle = *hintStyle_;
    return d;
}

// The style's line height is a factor of the pixel size: 14 px at 1.5 gives 21. The font's own
// height, rounded up, is the floor, so a tight factor does not squeeze the line; a factor of 0
// leaves just the font's height.
qreal AppInputField::lineHeight() const {
    QFontMetricsF fm(textStyle_.font);
    const qreal styled =
        textStyle_.lineHeight > 0 ? std::round(textStyle_.font.pixelSize() * textStyle_.lineHeight) : 0;
    return qMax(std::ceil(fm.height()), styled);
}

void AppInputField::applyEditorStyle() {
    const AppThemeColors& c = AppTheme::colors();
    const QColor text = themedTextColor(textStyle_.color).resolve();
    const QString sheet =
        QStringLiteral("%1 { background: transparent; border: none; padding: 0px; margin: 0px; color: %2;"
                       " selection-background-color: %3; selection-color: %4; }")
            .arg(line_ ? QStringLiteral("QLineEdit") : QStringLiteral("QTextEdit"), css(text), css(c.primary),
                 css(c.onPrimary));
    editor()->setStyleSheet(sheet);
    editor()->setFont(textStyle_.font);
    if (line_) {
        line_->setFixedHeight(static_cast<int>(lineHeight()));
    } else {
        updateMultiLineHeight();
    }
}

void AppInputField::rebuildDecorationWidgets() {
    const InputDecoration d = currentDecoration();
    // The items only wrap the widgets: the widgets stay, the wrappers go.
    while (QLayoutItem* item = row_->takeAt(0)) delete item;
    // The icons are made by this method from the decoration, so each call replaces them, while
    // widgets handed in by a caller stay and take the place of an icon.
    delete prefixIcon_;
    prefixIcon_ = nullptr;
    delete suffixIcon_;
    suffixIcon_ = nullptr;

    QMargins padding = d.contentPadding;
    if (prefixWidget_) {
        row_->addWidget(prefixWidget_);
        prefixWidget_->show();
    } else if (!d.prefixIcon.isEmpty()) {
        prefixIcon_ = new MaterialIconView(d.prefixIcon, 20, d.iconColor, frame_);
        row_->addWidget(prefixIcon_);
    }
    if (!d.prefixText.isEmpty()) {
        prefixLabel_->setText(d.prefixText);
        prefixLabel_->show();
        row_->addWidget(prefixLabel_);
    } else {
        prefixLabel_->hide();
    }
    row_->addWidget(editor(), 1);
    if (suffixWidget_) {
        row_->addWidget(suffixWidget_);
        suffixWidget_->show();
    } else if (!d.suffixIcon.isEmpty()) {
        suffixIcon_ = new MaterialIconView(d.suffixIcon, 20, d.iconColor, frame_);
        row_->addWidget(suffixIcon_);
    }
    row_->setContentsMargins(padding);
    updateBelowText();
}

void AppInputField::updateBelowText() {
    const InputDecoration d = currentDecoration();
    const bool isError = !error_.isEmpty();
    const QString text = isError ? error_ : d.supportingText;
    below_->setText(text);
    below_->setColor(isError ? d.errorTextColor : d.supportingTextColor);
    // the text below starts where the content does, 4 under the outline
    below_->setContentsMargins(d.contentPadding.left(), 0, d.contentPadding.right(), 0);
    below_->setVisible(!text.isEmpty());
    // A layout skips a hidden label but not a spacer, so without text the gap shrinks to 0;
    // otherwise the field would stay 4 taller. changeSize() needs the layout invalidated to take
    // effect.
    if (QLayoutItem* gap = layout()->itemAt(1); gap && gap->spacerItem()) {
        gap->spacerItem()->changeSize(0, text.isEmpty() ? 0 : 4, QSizePolicy::Fixed, QSizePolicy::Fixed);
        layout()->invalidate();
    }
}

// Fits the editor to its text, with one line as the least, and allows scrolling past the limit.
// With a line of 20 and maxLines_ 3, content of 60 gives a height of 60 and no scroll bar, while
// content of 80 is held at 60 and scrolls. The extra 1 in the test lets a slightly larger document
// height pass. With maxLines_ 0 there is no limit.
void AppInputField::updateMultiLineHeight() {
    if (!multi_) return;
    const qreal line = QFontMetricsF(multi_->font()).lineSpacing();
    const qreal content = qMax(line, multi_->document()->documentLayout()->documentSize().height());
    const bool limited = maxLines_ > 1 && content > maxLines_ * line + 1;
    multi_->setVerticalScrollBarPolicy(limited ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int height = static_cast<int>(std::ceil(limited ? maxLines_ * line : content));
    if (multi_->minimumHeight() != height || multi_->maximumHeight() != height) multi_->setFixedHeight(height);
}

QRect AppInputField::frameRect() const { return frame_->geometry(); }

bool AppInputField::hasEditorFocus() const { return editor()->hasFocus(); }

void AppInputField::paintEvent(QPaintEvent*) {
    const InputDecoration d = currentDecoration();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool focused = hasEditorFocus();
    const bool error = !error_.isEmpty();
    // Disabled wins over an error, and an error over plain focus; a focused field in error has its
    // own border.
    OutlineBorder border = d.enabledBorder;
    if (!isEnabled()) {
        border = d.disabledBorder;
    } else if (error) {
        border = focused ? d.focusedErrorBorder : d.errorBorder;
    } else if (focused) {
        border = d.focusedBorder;
    }
    BoxDecoration box;
    box.fill = d.fill;
    box.border = border.color;
    box.borderWidth = border.width;
    box.radii = CornerRadii::all(border.radius);
    paintBoxDecoration(painter, QRectF(frameRect()), box);

    // Children paint over their parent, so the hint drawn here shows through the editor's
    // transparent background.
    if (text().isEmpty() && !d.hint.isEmpty()) {
        const QRect editorRect = QRect(editor()->mapTo(this, QPoint(0, 0)), editor()->size());
        // QLineEdit keeps a small margin beside its text, while the document margin of the
        // QTextEdit was set to 0.
        const int inset = line_ ? 2 : 0;
        QRect hintRect = editorRect.adjusted(inset, 0, -inset, 0);
        if (multi_) hintRect.setHeight(static_cast<int>(QFontMetricsF(multi_->font()).lineSpacing()) + 2);
        painter.setFont(d.hintStyle.font);
        painter.setPen(d.hintStyle.color);
        painter.setLayoutDirection(layoutDirection());
        const QFontMetricsF fm(d.hintStyle.font);
        // visualAlignment() settles the side: left becomes right in a right-to-left layout.
        const Qt::Alignment align = QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft) | Qt::AlignVCenter;
        painter.drawText(hintRect, align | Qt::TextSingleLine, fm.elidedText(d.hint, Qt::ElideRight, hintRect.width()));
    }
}

bool AppInputField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == editor()) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut: update(); break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void AppInputField::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) update();
    if (event->type() == QEvent::LayoutDirectionChange) applyDirection();
    QWidget::changeEvent(event);
}

void AppInputField::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width wraps the text at other places and may change its number of lines.
    if (multi_) updateMultiLineHeight();
}

void AppInputField::applyDirection() {
    // text starts at the reading direction's edge whatever its own script
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The side is already chosen from the direction; AlignAbsolute stops Qt from mirroring it a
    // second time.
    if (line_) line_->setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (multi_) {
        QTextOption option = multi_->document()->defaultTextOption();
        option.setTextDirection(layoutDirection());
        option.setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        multi_->document()->setDefaultTextOption(option);
    }
}
