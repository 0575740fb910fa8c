#pragma once

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"

#include <QWidget>

#include <memory>
#include <vector>

class QPainter;
class QTextLayout;

// Text in one style of the type scale: line height, letter spacing, a line limit with an
// ellipsis, alignment that follows the reading direction, and a tooltip with the full text.
// Without a colour it shows the style's colour; the light set's text colours become the
// matching roles, so text stays readable in the dark theme.
class AppLabel : public QWidget {
    Q_OBJECT
public:
    enum class ToolTipMode { none, always, whenElided };

    explicit AppLabel(const QString& text = {}, const AppTextStyle& style = AppTextStyles::body(),
                      QWidget* parent = nullptr);
    ~AppLabel() override;

    void setText(const QString& text);
    QString text() const { return text_; }
    void setTextStyle(const AppTextStyle& style);
    const AppTextStyle& textStyle() const { return style_; }
    void setColor(const ThemeColor& color);
    QColor effectiveColor() const;
    // 1: one line with an ellipsis (the default); 0: no limit.
    void setMaxLines(int lines);
    int maxLines() const { return maxLines_; }
    // Horizontal: Qt::AlignLeading (default), AlignHCenter or AlignTrailing.
    void setAlignment(Qt::Alignment alignment);
    void setToolTipMode(ToolTipMode mode);
    bool isElided() const;
    qreal lineBoxHeight() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Lines {
        QStringList lines;
        bool elided = false;
    };
    // Shaping is what a label's time goes to: the lines are kept for the last width asked.
    const Lines& layoutLines(qreal width) const;
    Lines computeLines(qreal width) const;
    qreal naturalWidth() const;
    void forgetLayout() const;
    // The lines shaped for the painter's font and direction, kept until the lines change:
    // a card shown again, or moved, paints without shaping its texts again. Empty where a
    // line must go through QPainter::drawText.
    const std::vector<std::unique_ptr<QTextLayout>>& shapedLines(const QPainter& painter, const Lines& lines) const;
    void refresh();
    void updateToolTip();
    bool hasRightToLeftText() const;

    QString text_;
    AppTextStyle style_;
    ThemeColor color_;
    int maxLines_ = 1;
    Qt::Alignment alignment_ = Qt::AlignLeading;
    ToolTipMode toolTipMode_ = ToolTipMode::whenElided;
    mutable qreal linesWidth_ = -1;
    mutable Lines lines_;
    mutable qreal naturalWidth_ = -1;
    // The width of "…" in ellipsisFont_: a layout pass asks for the minimum size many times.
    mutable qreal ellipsisWidth_ = -1;
    mutable QFont ellipsisFont_;
    mutable std::vector<std::unique_ptr<QTextLayout>> shaped_;
    mutable QFont shapedFont_;
    mutable Qt::LayoutDirection shapedDirection_ = Qt::LeftToRight;
    mutable bool shapedValid_ = false;
};
