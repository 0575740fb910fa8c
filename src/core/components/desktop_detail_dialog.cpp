#include "core/components/desktop_detail_dialog.h"

#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/progress_spinner.h"
#include "core/widgets/wrap_layout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The panel's, its cards' and its chips' look: the lowest surface, outlined.
DecoratedBox::DecorationFn outlinedBox(qreal radius) {
    return [radius](const DecoratedBox&) {
        const AppThemeColors& c = AppTheme::colors();
        BoxDecoration d;
        d.fill = c.surfaceContainerLowest;
        d.border = c.outlineVariant;
        d.radii = CornerRadii::all(radius);
        return d;
    };
}

// A 1-high line in a theme colour.
class Divider : public QWidget {
public:
    explicit Divider(AppThemeColors::Role role, QWidget* parent = nullptr) : QWidget(parent), role_(role) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::colors().*role_);
    }

private:
    AppThemeColors::Role role_;
};

BoxDecoration bar(bool top, bool rounded) {
    BoxDecoration d;
    d.fill = AppTheme::colors().surfaceContainerLow;
    if (rounded) d.radii = top ? CornerRadii::top(12) : CornerRadii::bottom(12);
    return d;
}

// Two groups kept apart on one line (facts at the start, actions at the end); the actions
// drop to a second line when both do not fit.
class DetailFooter : public DecoratedBox {
public:
    DetailFooter(const QList<QWidget*>& meta, const QList<QWidget*>& actions, bool rounded, QWidget* parent)
        : DecoratedBox([rounded](const DecoratedBox&) { return bar(false, rounded); }, parent) {
        setContentsMargins(24, 8, 24, 8);
        meta_ = new QWidget(this);
        auto* metaLayout = new WrapLayout(meta_, 14, 6);
        for (QWidget* w : meta) metaLayout->addWidget(w);
        actions_ = new QWidget(this);
        auto* row = new QHBoxLayout(actions_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        for (QWidget* w : actions) row->addWidget(w);
        meta_->setVisible(!meta.isEmpty());
        actions_->setVisible(!actions.isEmpty());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        const QMargins m = contentsMargins();
        const QSize a = groupHint(meta_), b = groupHint(actions_);
        return QSize(a.width() + b.width() + 24 + m.left() + m.right(),
                     heightForWidth(a.width() + b.width() + 24 + m.left() + m.right()));
    }
    QSize minimumSizeHint() const override { return QSize(0, heightForWidth(300)); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QMargins m = contentsMargins();
        const int inner = width - m.left() - m.right();
        const QSize a = groupHint(meta_, inner), b = groupHint(actions_);
        if (fits(inner)) return qMax(a.height(), b.height()) + m.top() + m.bottom();
        int h = a.height() + b.height();
        if (a.height() > 0 && b.height() > 0) h += 6;
        return h + m.top() + m.bottom();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        DecoratedBox::resizeEvent(event);
        const QRect area = contentsRect();
        const QSize b = groupHint(actions_);
        const Qt::LayoutDirection dir = layoutDirection();
        if (fits(area.width())) {
            const QSize a = groupHint(meta_, area.width() - b.width() - 24);
            const int h = qMax(a.height(), b.height());
            const int top = area.top() + (area.height() - h) / 2;
            meta_->setGeometry(QStyle::visualRect(
                dir, area, QRect(area.left(), top + (h - a.height()) / 2, area.width() - b.width() - 24, a.height())));
            actions_->setGeometry(QStyle::visualRect(
                dir, area, QRect(area.right() - b.width() + 1, top + (h - b.height()) / 2, b.width(), b.height())));
        } else {
            const QSize a = groupHint(meta_, area.width());
            meta_->setGeometry(QStyle::visualRect(dir, area, QRect(area.left(), area.top(), area.width(), a.height())));
            const int top = area.top() + a.height() + (a.height() > 0 ? 6 : 0);
            actions_->setGeometry(QStyle::visualRect(dir, area, QRect(area.left(), top, b.width(), b.height())));
        }
    }

private:
    static QSize groupHint(const QWidget* group, int width = -1) {
        if (!group || group->isHidden()) return {0, 0};
        QSize s = group->sizeHint();
        if (width >= 0 && group->hasHeightForWidth()) s.setHeight(group->heightForWidth(qMax(1, width)));
        return s;
    }
    bool fits(int inner) const {
        const QSize a = groupHint(meta_), b = groupHint(actions_);
        return a.width() + b.width() + (a.width() > 0 && b.width() > 0 ? 24 : 0) <= inner;
    }

    QWidget* meta_;
    QWidget* actions_;
};

}  // namespace

DetailShellColumn::DetailShellColumn(bool roundedCorners, const DetailContent& content, std::function<void()> onClose,
                                     QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // header
    auto* header = new DecoratedBox([roundedCorners](const DecoratedBox&) { return bar(true, roundedCorners); }, this);
    header_ = header;
    headRow_ = new QHBoxLayout(header);
    auto* headRow = headRow_;
    applyDirection();
    headRow->setSpacing(0);
    auto* badge = new DecoratedBox([](const DecoratedBox&) {
        BoxDecoration d;
        d.fill = withOpacity(AppTheme::colors().primaryContainer, 0.40);
        d.radii = CornerRadii::all(8);
        return d;
    });
    badge->setFixedSize(44, 44);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(11, 11, 11, 11);
    badgeLayout->addWidget(new MaterialIconView(content.icon, 22, &AppThemeColors::primary, badge));
    auto* badgeHolder = new QVBoxLayout;
    badgeHolder->setContentsMargins(0, 2, 0, 0);
    badgeHolder->addWidget(badge);
    badgeHolder->addStretch(1);
    headRow->addLayout(badgeHolder);
    headRow->addSpacing(12);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    entity_ = new AppLabel(content.entityLabel.toUpper(),
                           AppTextStyles::caption().withWeight(700).withLetterSpacing(0.6), header);
    entity_->setColor(&AppThemeColors::primary);
    titles->addWidget(entity_);
    titles->addSpacing(2);
    title_ = new AppLabel(content.title, AppTextStyles::largeTitle(), header);
    title_->setToolTipMode(AppLabel::ToolTipMode::whenElided);
    titles->addWidget(title_);
    if (!content.headerChips.isEmpty()) {
        titles->addSpacing(6);
        chips_ = new QWidget(header);
        auto* wrap = new WrapLayout(chips_, 8, 4);
        for (QWidget* chip : content.headerChips) wrap->addWidget(chip);
        titles->addWidget(chips_);
    }
    headRow->addLayout(titles, 1);

    close_ = new AppIconButton(QStringLiteral("close_rounded"), 24, &AppThemeColors::onSurfaceVariant, header);
    close_->setToolTip(trKey("common.closeEsc"));
    connect(close_, &QAbstractButton::clicked, this, [onClose] {
        if (onClose) onClose();
    });
    headRow->addWidget(close_, 0, Qt::AlignTop);
    column->addWidget(header);
    column->addWidget(new Divider(&AppThemeColors::outlineVariant, this));

    // body
    body_ = makeScrollArea(Qt::Vertical, this);
    body_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* sections = new QWidget;
    auto* sectionColumn = new QVBoxLayout(sections);
    sectionColumn->setContentsMargins(24, 24, 24, 24);
    sectionColumn->setSpacing(16);
    for (QWidget* section : content.sections) sectionColumn->addWidget(section);
    sectionColumn->addStretch(1);
    body_->setWidget(sections);
    makeScrollAreaTransparent(body_);
    column->addWidget(body_, 1);
    column->addWidget(new Divider(&AppThemeColors::outlineVariant, this));

    footer_ = new DetailFooter(content.footerMeta, content.footerActions, roundedCorners, this);
    column->addWidget(footer_);
}

void DetailShellColumn::applyDirection() {
    // 24 at the reading start, 12 at the end beside the close button
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    headRow_->setContentsMargins(rtl ? 12 : 24, 16, rtl ? 24 : 12, 16);
}

void DetailShellColumn::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) applyDirection();
    QWidget::changeEvent(event);
}

DesktopDetailDialog::DesktopDetailDialog(const DetailContent& content, const QString& semanticLabel, QWidget* parent)
    : DesktopDetailDialog(content, semanticLabel, Sizing(), parent) {}

DesktopDetailDialog::DesktopDetailDialog(const DetailContent& content, const QString& semanticLabel,
                                         const Sizing& sizing, QWidget* parent)
    : AppDialog(parent), sizing_(sizing) {
    setInsets(QMargins(24, 24, 24, 24));
    setCardDecoration([](const DecoratedBox&) {
        BoxDecoration d;
        d.fill = AppTheme::colors().surfaceContainerLowest;
        d.radii = CornerRadii::all(12);
        return d;
    });
    setAccessibleName(semanticLabel.isEmpty() ? content.entityLabel + QStringLiteral(" details for ") + content.title
                                              : semanticLabel);
    auto* layout = new QVBoxLayout(card());
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<DesktopDetailDialog> self(this);
    shell_ = new DetailShellColumn(true, content, [self] {
        if (self) self->reject();
    });
    layout->addWidget(shell_);
}

QSize DesktopDetailDialog::sizeFor(const QSize& window, const Sizing& s) {
    const qreal w = qBound<qreal>(s.minWidth, s.widthFactor * window.width(), s.maxWidth);
    const qreal h = qBound<qreal>(s.minHeight, s.heightFactor * window.height(), s.maxHeight);
    const qreal maxW = qMax(window.width() - 48, 320);
    const qreal maxH = qMax(window.height() - 48, 320);
    return QSize(qRound(qMin(w, maxW)), qRound(qMin(h, maxH)));
}

QSize DesktopDetailDialog::cardSizeFor(const QSize& windowSize) const { return sizeFor(windowSize, sizing_); }

void DesktopDetailDialog::keyPressEvent(QKeyEvent* event) {
    // Esc closes the details whatever the barrier allows
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        reject();
        return;
    }
    AppDialog::keyPressEvent(event);
}

DesktopDetailPanel::DesktopDetailPanel(const DetailContent& content, std::function<void()> onClose,
                                       const QString& semanticLabel, QWidget* parent)
    : DecoratedBox(outlinedBox(12), parent), onClose_(std::move(onClose)) {
    setAccessibleName(semanticLabel);
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    // inside the border, so the square children never cover it
    layout->setContentsMargins(1, 1, 1, 1);
    shell_ = new DetailShellColumn(true, content, [this] {
        if (onClose_) onClose_();
    });
    layout->addWidget(shell_);
}

void DesktopDetailPanel::showEvent(QShowEvent* event) {
    DecoratedBox::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void DesktopDetailPanel::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (onClose_) onClose_();
        return;
    }
    DecoratedBox::keyPressEvent(event);
}

DesktopDetailCard::DesktopDetailCard(const QString& icon, const QString& title, const QList<QWidget*>& children,
                                     QWidget* parent)
    : DecoratedBox(outlinedBox(12), parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);
    auto* head = new QHBoxLayout;
    head->setSpacing(6);
    head->addWidget(new MaterialIconView(icon, 16, &AppThemeColors::primary, this), 0, Qt::AlignVCenter);
    title_ = new AppLabel(title, AppTextStyles::title(), this);
    head->addWidget(title_, 1, Qt::AlignVCenter);
    column->addLayout(head);
    column->addSpacing(8);
    column->addWidget(new Divider(&AppThemeColors::divider, this));
    column->addSpacing(4);
    for (QWidget* child : children) column->addWidget(child);
    column->addStretch(1);
}

DesktopDetailCardRow::DesktopDetailCardRow(const QList<QWidget*>& children, QWidget* parent)
    : QWidget(parent), children_(children) {
    auto* layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    for (QWidget* child : children_) layout->addWidget(child, 1);
    arrange(width());
}

void DesktopDetailCardRow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange(width());
}

void DesktopDetailCardRow::arrange(int width) {
    const bool next = width >= sideBySideWidth && children_.size() != 1;
    if (next == sideBySide_ && layout()->property("arranged").toBool()) return;
    layout()->setProperty("arranged", true);
    sideBySide_ = next;
    auto* box = static_cast<QBoxLayout*>(layout());
    box->setDirection(next ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (int i = 0; i < box->count(); ++i) box->setStretch(i, next ? 1 : 0);
    updateGeometry();
}

DesktopDetailFieldRow::DesktopDetailFieldRow(const QString& label, const QString& value, QWidget* parent)
    : DesktopDetailFieldRow(label, value, Options(), parent) {}

DesktopDetailFieldRow::DesktopDetailFieldRow(const QString& label, const QString& value, const Options& options,
                                             QWidget* parent)
    : DecoratedBox(
          [](const DecoratedBox& box) {
              BoxDecoration d;
              d.fill = box.isHovered() ? AppTheme::colors().surfaceContainerLow : QColor(Qt::transparent);
              d.radii = CornerRadii::all(6);
              return d;
          },
          parent),
      text_(value) {
    setHoverTracking(true);
    setTransitionMs(5);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 7, 6, 7);  // 6 inside, 1 above and below
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    outer->addLayout(row);

    auto* labelView = new AppLabel(label, AppTextStyles::caption(), this);
    labelView->setColor(&AppThemeColors::onSurfaceVariant);
    labelView->setFixedWidth(144);
    labelView->setToolTipMode(AppLabel::ToolTipMode::whenElided);
    row->addWidget(labelView, 0, Qt::AlignTop);

    AppTextStyle style = options.monospace ? AppTextStyles::mono() : AppTextStyles::body();
    style = style.withWeight(options.emphasized ? 700 : 500);
    value_ = new AppLabel(value, style, this);
    if (options.emphasized) {
        value_->setColor(options.valueColor.value_or(ThemeColor(&AppThemeColors::primary)));
    } else {
        value_->setColor(&AppThemeColors::onSurface);
    }
    value_->setToolTipMode(AppLabel::ToolTipMode::always);
    row->addWidget(value_, 1, Qt::AlignTop);

    if (options.copyable) {
        row->addSpacing(6);
        copy_ = new AppIconButton(QStringLiteral("content_copy"), 13, &AppThemeColors::outlineVariant, this);
        copy_->setPadding(2);
        copy_->setCornerRadius(4);
        copy_->setToolTip(trKey("common.copy"));
        connect(copy_, &QAbstractButton::clicked, this, &DesktopDetailFieldRow::copy);
        row->addWidget(copy_, 0, Qt::AlignTop);
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void DesktopDetailFieldRow::copy() {
    if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(text_);
    setCopied(true);
    // one per copy, as each copy ends its own "Copied"; named so that tests can read it
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("copiedTimer"));
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, [this, timer] {
        setCopied(false);
        timer->deleteLater();
    });
    timer->start(copiedMs);
}

void DesktopDetailFieldRow::setCopied(bool copied) {
    copied_ = copied;
    if (!copy_) return;
    copy_->setIconName(copied ? QStringLiteral("check") : QStringLiteral("content_copy"));
    copy_->setColor(copied ? ThemeColor(&AppThemeColors::success) : ThemeColor(&AppThemeColors::outlineVariant));
    copy_->setToolTip(copied ? QStringLiteral("Copied") : QStringLiteral("Copy"));
}

DetailHeaderChip::DetailHeaderChip(const QString& icon, const QString& label, QWidget* parent)
    : DecoratedBox(outlinedBox(9999), parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    row->addWidget(new MaterialIconView(icon, 12, &AppThemeColors::onSurfaceMuted, this), 0, Qt::AlignVCenter);
    auto* text = new AppLabel(label, AppTextStyles::bodySmall().withSize(11), this);
    text->setColor(&AppThemeColors::onSurfaceMuted);
    row->addWidget(text, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

DesktopDetailDialogLoading::DesktopDetailDialogLoading(const QString& message, QWidget* parent) : AppDialog(parent) {
    setBarrierDismissible(false);
    setCardDecoration([](const DecoratedBox&) {
        BoxDecoration d;
        d.fill = AppTheme::colors().surfaceContainerLowest;
        d.radii = CornerRadii::all(12);
        return d;
    });
    setMinCardWidth(0);
    auto* row = new QHBoxLayout(card());
    row->setContentsMargins(24, 24, 24, 24);
    row->setSpacing(12);
    row->addWidget(new ProgressSpinner(20, 2.5, &AppThemeColors::primary, card()));
    auto* text = new AppLabel(message, AppTextStyles::body(), card());
    text->setColor(&AppThemeColors::onSurfaceVariant);
    row->addWidget(text);
}
