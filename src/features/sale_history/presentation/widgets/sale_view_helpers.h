#pragma once

#include "core/theme/app_decorations.h"
#include "core/theme/app_theme.h"
#include "features/pos/data/models/payment_method.h"

#include <QDateTime>
#include <QString>

class AppLabel;
class DesktopDetailFieldRow;
class QFrame;
class QWidget;

namespace sale_history {

// "MMM d, yyyy hh:mm a": the sales history shows dates in one English pattern.
QString formatSaleDate(const QDateTime& time);
// A count as every page writes it: grouped, in the language's digits ("1,295").
QString countText(qint64 count);
// A quantity or a sum of them: a weighed line keeps its fraction, to a gram of a kilogram.
QString quantityText(double quantity);
// "sales.paymentCash", "sales.paymentCard" or "sales.paymentMixed", translated.
QString paymentLabel(PaymentMethod method);
// The shared card look, in the active theme.
BoxDecoration cardDecoration(const QWidget* context);
// A 1-pixel line in the divider colour.
QFrame* horizontalDivider(QWidget* parent);
// An amount of a sale's details that stays masked while the administrator lock is on, as
// the rows' totals do; a click on the mask asks the password. Takes the label.
QWidget* protectedAmount(AppLabel* amount, Qt::Alignment alignment = Qt::AlignLeading);
// The same for a details row whose value is an amount; answers the row.
DesktopDetailFieldRow* protectedAmountRow(DesktopDetailFieldRow* row);

}  // namespace sale_history

#include <QAbstractButton>

namespace sale_history {

// A flat button: an icon and a label in one colour, a soft highlight under the pointer.
// Switched off, it is drawn in the muted text colour and never highlights.
class TextActionButton : public QAbstractButton {
    Q_OBJECT
public:
    TextActionButton(const QString& icon, const QString& label, const ThemeColor& color, QWidget* parent = nullptr);

    // An outline in this colour (none by default).
    void setBorderColor(const ThemeColor& color) {
        border_ = color;
        update();
    }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString icon_;
    ThemeColor color_;
    ThemeColor border_;
};

}  // namespace sale_history
