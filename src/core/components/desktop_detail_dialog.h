#pragma once

#include "core/dialogs/app_dialog.h"
#include "core/theme/app_theme.h"
#include "core/widgets/decorated_box.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class AppIconButton;
class AppLabel;
class QHBoxLayout;
class QScrollArea;

// What a detail dialog or panel shows: a header with the record's kind, title and chips,
// a scrolling body of section cards, and a footer with facts and actions.
struct DetailContent {
    QString icon;
    QString entityLabel;
    QString title;
    QList<QWidget*> headerChips;
    QList<QWidget*> sections;
    QList<QWidget*> footerMeta;
    QList<QWidget*> footerActions;
};

// The fixed header, the scrolling body and the fixed footer shared by the dialog and the panel.
class DetailShellColumn : public QWidget {
    Q_OBJECT
public:
    DetailShellColumn(bool roundedCorners, const DetailContent& content, std::function<void()> onClose,
                      QWidget* parent = nullptr);

    QWidget* header() const { return header_; }
    QWidget* footer() const { return footer_; }
    QScrollArea* body() const { return body_; }
    AppLabel* entityLabel() const { return entity_; }
    AppLabel* titleLabel() const { return title_; }
    QWidget* chipsArea() const { return chips_; }
    AppIconButton* closeButton() const { return close_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyDirection();

    QHBoxLayout* headRow_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* footer_ = nullptr;
    QScrollArea* body_ = nullptr;
    AppLabel* entity_ = nullptr;
    AppLabel* title_ = nullptr;
    QWidget* chips_ = nullptr;
    AppIconButton* close_ = nullptr;
};

// A modal dialog sized from the window: 0.75 of its width within 900..1200 and 0.85 of its
// height within 560..800, never closer than 24 to the window's edges (except below 368).
// Esc and the close button close it; so does a click outside.
class DesktopDetailDialog : public AppDialog {
    Q_OBJECT
public:
    struct Sizing {
        int minWidth = 900;
        int maxWidth = 1200;
        qreal widthFactor = 0.75;
        int minHeight = 560;
        int maxHeight = 800;
        qreal heightFactor = 0.85;
    };

    DesktopDetailDialog(const DetailContent& content, const QString& semanticLabel = {}, QWidget* parent = nullptr);
    DesktopDetailDialog(const DetailContent& content, const QString& semanticLabel, const Sizing& sizing,
                        QWidget* parent = nullptr);

    static QSize sizeFor(const QSize& window, const Sizing& sizing);
    static QSize sizeFor(const QSize& window) { return sizeFor(window, Sizing()); }
    DetailShellColumn* shell() const { return shell_; }

protected:
    QSize cardSizeFor(const QSize& windowSize) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Sizing sizing_;
    DetailShellColumn* shell_;
};

// The same content as a bordered panel beside a list; Esc calls onClose.
class DesktopDetailPanel : public DecoratedBox {
    Q_OBJECT
public:
    DesktopDetailPanel(const DetailContent& content, std::function<void()> onClose, const QString& semanticLabel = {},
                       QWidget* parent = nullptr);

    DetailShellColumn* shell() const { return shell_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> onClose_;
    DetailShellColumn* shell_;
};

// A titled section of the detail body.
class DesktopDetailCard : public DecoratedBox {
    Q_OBJECT
public:
    DesktopDetailCard(const QString& icon, const QString& title, const QList<QWidget*>& children,
                      QWidget* parent = nullptr);

    AppLabel* titleLabel() const { return title_; }

private:
    AppLabel* title_;
};

// Sections side by side, in equal shares, from 760 wide (unless there is exactly one);
// stacked otherwise.
class DesktopDetailCardRow : public QWidget {
    Q_OBJECT
public:
    explicit DesktopDetailCardRow(const QList<QWidget*>& children, QWidget* parent = nullptr);

    static constexpr int sideBySideWidth = 760;
    bool isSideBySide() const { return sideBySide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(int width);

    QList<QWidget*> children_;
    bool sideBySide_ = false;
};

// One label and value line of a detail card, with an optional copy action.
class DesktopDetailFieldRow : public DecoratedBox {
    Q_OBJECT
public:
    struct Options {
        bool monospace = false;
        bool copyable = false;
        bool emphasized = false;
        std::optional<ThemeColor> valueColor;
    };

    DesktopDetailFieldRow(const QString& label, const QString& value, QWidget* parent = nullptr);
    DesktopDetailFieldRow(const QString& label, const QString& value, const Options& options,
                          QWidget* parent = nullptr);

    static constexpr int copiedMs = 1100;
    bool isCopied() const { return copied_; }
    AppLabel* valueLabel() const { return value_; }
    AppIconButton* copyButton() const { return copy_; }
    void copy();

private:
    void setCopied(bool copied);

    QString text_;
    AppLabel* value_;
    AppIconButton* copy_ = nullptr;
    bool copied_ = false;
};

// A small fact under a detail title: an icon and a short text in a pill.
class DetailHeaderChip : public DecoratedBox {
    Q_OBJECT
public:
    DetailHeaderChip(const QString& icon, const QString& label, QWidget* parent = nullptr);
};

// A small modal card with a spinner and a message while details load; no way to close it
// but by its owner.
class DesktopDetailDialogLoading : public AppDialog {
    Q_OBJECT
public:
    explicit DesktopDetailDialogLoading(const QString& message, QWidget* parent = nullptr);
};
