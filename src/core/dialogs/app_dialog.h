#pragma once

#include "core/widgets/decorated_box.h"

#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QHBoxLayout;

// The application's modal dialog: a frameless layer over the whole parent window that dims
// it and shows one card. Where the window system does not blend translucent windows (X11
// without a compositing manager) it is an opaque window that draws the dimmed window itself. A click on the dimmed area or Esc closes it (without a result)
// when it is barrier-dismissible. Open it with open() and await it (awaitDialog), never
// with exec().
class AppDialog : public QDialog {
    Q_OBJECT
public:
    explicit AppDialog(QWidget* parent = nullptr);

    // Put the dialog's content on the card (a layout on it, or children).
    DecoratedBox* card() const { return card_; }
    // Cancel and OK at the end of a row, closing the dialog rejected or accepted.
    QHBoxLayout* okCancelRow();
    void setCardDecoration(DecoratedBox::DecorationFn decoration);

    void setBarrierDismissible(bool dismissible) { barrierDismissible_ = dismissible; }
    bool isBarrierDismissible() const { return barrierDismissible_; }
    // Space kept between the card and the window's edges.
    void setInsets(const QMargins& insets);
    QMargins insets() const { return insets_; }
    void setMaxCardWidth(int width);
    void setMinCardWidth(int width);

    // The card's rectangle within the dialog (which has the window's size).
    QRect cardGeometry() const;
    // The window the dialog covers.
    QWidget* coveredWindow() const { return covered_; }
    static QColor scrimColor() { return QColor(0, 0, 0, 0x8A); }

    void setVisible(bool visible) override;

protected:
    // The card's size for a window of this size; by default the content's size within the
    // insets and width limits.
    virtual QSize cardSizeFor(const QSize& windowSize) const;

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shown as a layer inside the window (a child of it), Tab goes round the dialog's own fields.
    bool focusNextPrevChild(bool next) override;

    void placeCard();
    void coverWindow();

private:
    DecoratedBox* card_;
    QPointer<QWidget> covered_;
    QPointer<QWidget> focusBefore_;  // a layer gives the focus back to it when it closes
    QMargins insets_{40, 24, 40, 24};
    int maxCardWidth_ = QWIDGETSIZE_MAX;
    int minCardWidth_ = 280;
    bool barrierDismissible_ = true;
    bool opaque_ = false;
    QPixmap backdrop_;  // the covered window as the opaque dialog opened
};
