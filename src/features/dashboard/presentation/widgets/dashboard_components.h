#pragma once

#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/decorated_box.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace dashboard {

// Counts with comma thousands ("1,234").
QString groupedCount(long long count);

// The type scale's sizes the dashboard uses.
namespace DashboardText {
AppTextStyle labelSmall();      // 11, semi-bold
AppTextStyle bodySmall();       // 12
AppTextStyle titleSmall();      // 14, semi-bold
AppTextStyle titleMedium();     // 16, semi-bold
AppTextStyle headlineSmall();   // 24, bold
AppTextStyle headlineMedium();  // 28, bold
}  // namespace DashboardText

// A surface box with a thin outline and rounded corners holding one child.
class DashboardCard : public DecoratedBox {
    Q_OBJECT
public:
    DashboardCard(QWidget* child, int padding, QWidget* parent = nullptr);

    // The card's look, for boxes that lay out their own content.
    static BoxDecoration box();
};

// Icon (optional), title, a flexible gap, then the trailing element (optional).
class SectionHeader : public QWidget {
    Q_OBJECT
public:
    SectionHeader(const QString& title, QWidget* trailing = nullptr, const QString& icon = {},
                  const ThemeColor& iconColor = ThemeColor(&AppThemeColors::primary), QWidget* parent = nullptr);
};

// A centred muted icon above a message.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& message, const QString& icon, QWidget* parent = nullptr);
};

// A placeholder block of the given height whose fill pulses for as long as it is shown.
class LoadingCard : public QWidget {
    Q_OBJECT
public:
    explicit LoadingCard(int height, QWidget* parent = nullptr);

    bool isPulsing() const;
    qreal fillOpacity() const { return opacity_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation* animation_;
    qreal opacity_ = 0.4;
};

// A flat button of coloured text with a light highlight under the pointer.
class DashboardTextButton : public QAbstractButton {
    Q_OBJECT
public:
    DashboardTextButton(const QString& text, const ThemeColor& color, std::function<void()> onPressed,
                        QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    ThemeColor color_;
    AppTextStyle style_;
};

// A rounded pill of bold small text.
class DashboardChip : public QWidget {
    Q_OBJECT
public:
    DashboardChip(const QString& text, const QColor& background, const QColor& foreground, int radius,
                  QWidget* parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QColor background_;
    QColor foreground_;
    int radius_;
};

// Children in equal columns 12 apart, flowing left to right (right to left in Arabic) and
// wrapping; the column count follows the box's width.
class ColumnsBox : public QWidget {
    Q_OBJECT
public:
    using ColumnsFor = std::function<int(int width)>;
    ColumnsBox(const QList<QWidget*>& children, ColumnsFor columnsFor, QWidget* parent = nullptr);

    int columns() const { return columns_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(int width);
    int rowHeight(const QList<QWidget*>& row, int cardWidth) const;

    QList<QWidget*> children_;
    ColumnsFor columnsFor_;
    int columns_ = 1;
};

}  // namespace dashboard
