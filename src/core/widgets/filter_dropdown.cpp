#include "core/widgets/filter_dropdown.h"

#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_scroll_behavior.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/window_blending.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr int kTriggerHeight = 36;
constexpr int kShadow = 10;

struct TriggerLook {
    QColor background, border, foreground;
};

TriggerLook lookFor(bool active) {
    const AppThemeColors& c = AppTheme::colors();
    if (active) return {withOpacity(c.primaryContainer, 0.15), c.primary, c.primary};
    return {c.surfaceContainerLow, c.outlineVariant, c.onSurfaceMuted};
}

// The filter button: icon, current text and chevron in a rounded box whose look
// animates between active and inactive.
class DropdownTrigger : public QAbstractButton {
public:
    DropdownTrigger(const QString& icon, int maxWidth, QWidget* parent)
        : QAbstractButton(parent), icon_(icon), maxWidth_(maxWidth) {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        animation_ = AppMotion::progress(this, 150, [this](qreal v) {
            progress_ = v;
            update();
        });
    }

    void setState(const QString& text, bool active) {
        if (text != text_) {
            text_ = text;
            setToolTip(text);
            updateGeometry();
        }
        if (active != active_ && initialised_) {
            previousActive_ = active_;
            progress_ = 0;
            animation_->stop();
            AppMotion::start(animation_);
        }
        active_ = active;
        initialised_ = true;
        update();
    }

    QSize sizeHint() const override {
        const AppTextStyle style = textStyle();
        const qreal text = QFontMetricsF(style.font).horizontalAdvance(text_);
        const int natural = static_cast<int>(std::ceil(12 + 14 + 8 + text + 6 + 16 + 12));
        return QSize(qMin(natural, maxWidth_), kTriggerHeight);
    }
    QSize minimumSizeHint() const override {
        return QSize(qMin(12 + 14 + 8 + 24 + 6 + 16 + 12, maxWidth_), kTriggerHeight);
    }

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
        return QAbstractButton::event(e);
    }

    void paintEvent(QPaintEvent*) override {
        TriggerLook look = lookFor(active_);
        if (progress_ < 1.0) {
            const TriggerLook from = lookFor(previousActive_);
            look = {lerpColor(from.background, look.background, progress_),
                    lerpColor(from.border, look.border, progress_),
                    lerpColor(from.foreground, look.foreground, progress_)};
        }
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        BoxDecoration box;
        box.fill = look.background;
        box.border = look.border;
        box.radii = CornerRadii::all(10);
        paintBoxDecoration(painter, rect(), box);
        if (isDown() || underMouse() || hasFocus()) {
            painter.fillPath(roundedRectPath(QRectF(rect()), box.radii),
                             withOpacity(look.foreground, isDown() ? 0.12 : 0.08));
        }
        const Qt::LayoutDirection dir = layoutDirection();
        auto visual = [&](const QRectF& r) { return QRectF(QStyle::visualRect(dir, rect(), r.toAlignedRect())); };
        const qreal mid = height() / 2.0;
        MaterialIcons::paint(painter, visual(QRectF(12, mid - 7, 14, 14)), icon_, look.foreground, 14);
        const qreal chevronLeft = width() - 12 - 16;
        MaterialIcons::paint(painter, visual(QRectF(chevronLeft, mid - 8, 16, 16)), QStringLiteral("expand_more"),
                             look.foreground, 16);
        const AppTextStyle style = textStyle();
        const QRectF textRect(12 + 14 + 8, 0, chevronLeft - 6 - (12 + 14 + 8), height());
        painter.setFont(style.font);
        painter.setPen(look.foreground);
        painter.setLayoutDirection(dir);
        const QString shown = QFontMetricsF(style.font).elidedText(text_, Qt::ElideRight, textRect.width());
        painter.drawText(visual(textRect), QStyle::visualAlignment(dir, Qt::AlignLeft) | Qt::AlignVCenter, shown);
    }

private:
    AppTextStyle textStyle() const { return AppTextStyles::bodySmall().withWeight(active_ ? 600 : 500); }

    QString icon_;
    QString text_;
    int maxWidth_;
    bool active_ = false;
    bool previousActive_ = false;
    bool initialised_ = false;
    qreal progress_ = 1.0;
    QVariantAnimation* animation_;
};

// One line of the menu.
class MenuEntryWidget : public QWidget {
public:
    MenuEntryWidget(const FilterDropdown::MenuEntry& entry, const QString& icon, QWidget* parent)
        : QWidget(parent), entry_(entry) {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(40);
        const AppThemeColors::Role colorRole = entry.isAdd      ? &AppThemeColors::secondary
                                               : entry.selected ? &AppThemeColors::primary
                                                                : &AppThemeColors::onBackground;
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(14, 0, 14, 0);
        row->setSpacing(0);
        auto* box = new DecoratedBox([entry](const DecoratedBox&) {
            const AppThemeColors& c = AppTheme::colors();
            BoxDecoration d;
            d.fill = entry.selected ? withOpacity(c.primaryContainer, 0.15)
                     : entry.isAdd  ? withOpacity(c.secondaryContainer, 0.5)
                                    : c.surfaceContainerLow;
            d.radii = CornerRadii::all(6);
            return d;
        });
        box->setFixedSize(32, 32);
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(9, 9, 9, 9);
        boxLayout->addWidget(new MaterialIconView(icon, 14, colorRole, box));
        row->addWidget(box, 0, Qt::AlignVCenter);
        row->addSpacing(10);
        auto* text = new AppLabel(
            entry.text, AppTextStyles::bodySmall().withWeight(entry.selected || entry.isAdd ? 600 : 400), this);
        text->setColor(colorRole);
        text->setToolTipMode(AppLabel::ToolTipMode::always);
        row->addWidget(text, 1, Qt::AlignVCenter);
        if (entry.selected)
            row->addWidget(new MaterialIconView(QStringLiteral("check"), 14, &AppThemeColors::primary, this));
        if (entry.editable) {
            row->addSpacing(8);
            auto* edit = new AppIconButton(QStringLiteral("edit"), 14, &AppThemeColors::onSurfaceMuted, this);
            edit->setPadding(2);
            edit->setCornerRadius(6);
            edit->setToolTip(trKey("common.edit"));
            row->addWidget(edit, 0, Qt::AlignVCenter);
            entry_.editButton = edit;
        }
        if (entry.deletable) {
            row->addSpacing(12);
            auto* remove = new AppIconButton(QStringLiteral("delete_outline"), 14, &AppThemeColors::error, this);
            remove->setPadding(2);
            remove->setCornerRadius(6);
            remove->setToolTip(trKey("common.delete"));
            row->addWidget(remove, 0, Qt::AlignVCenter);
            entry_.deleteButton = remove;
        }
        entry_.widget = this;
    }

    const FilterDropdown::MenuEntry& entry() const { return entry_; }
    void setCurrent(bool current) {
        current_ = current;
        update();
    }
    int naturalWidth() const { return layout()->sizeHint().width(); }

    std::function<void(const FilterDropdown::MenuAction&)> onChosen;
    std::function<void(MenuEntryWidget*)> onHover;

protected:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::HoverEnter && onHover) onHover(this);
        return QWidget::event(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        QWidget::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onChosen)
            onChosen(entry_.action);
    }
    void paintEvent(QPaintEvent*) override {
        if (!current_) return;
        QPainter painter(this);
        painter.fillRect(rect(), withOpacity(AppTheme::colors().onSurface, 0.06));
    }

private:
    FilterDropdown::MenuEntry entry_;
    bool current_ = false;
};

class MenuDivider : public QWidget {
public:
    explicit MenuDivider(QWidget* parent) : QWidget(parent) {
        setFixedHeight(1);
        setObjectName(QStringLiteral("FilterDropdownDivider"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::colors().outlineVariant);
    }
};

// The pop-up menu; reports the chosen action, then closes.
class FilterMenuPopup : public QWidget {
public:
    FilterMenuPopup(QWidget* owner, const QList<FilterDropdown::MenuEntry>& entries, const QString& itemIcon)
        : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
          // Rounded with a shadow around it only where the window system blends; otherwise
          // the pop-up is the opaque rectangle of its box.
          shadow_(WindowBlending::translucentWindowsBlend() ? kShadow : 0) {
        setObjectName(QStringLiteral("FilterDropdownMenu"));
        setAttribute(Qt::WA_TranslucentBackground, shadow_ > 0);
        setAttribute(Qt::WA_DeleteOnClose);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(shadow_, shadow_, shadow_, shadow_);
        scroll_ = makeScrollArea(Qt::Vertical, this);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 8, 0, 8);
        column->setSpacing(0);
        for (int i = 0; i < entries.size(); ++i) {
            const auto& e = entries[i];
            const bool dividerBefore = (i == 1 && e.action.type == FilterDropdown::MenuActionType::select) ||
                                       e.action.type == FilterDropdown::MenuActionType::add;
            if (dividerBefore) column->addWidget(new MenuDivider(content));
            QString icon = itemIcon;
            if (e.action.type == FilterDropdown::MenuActionType::clear) icon = QStringLiteral("grid_view");
            if (e.isAdd) icon = QStringLiteral("add_circle_outline");
            auto* w = new MenuEntryWidget(e, icon, content);
            w->onChosen = [this](const FilterDropdown::MenuAction& a) { choose(a); };
            w->onHover = [this](MenuEntryWidget* hovered) { setCurrent(rows_.indexOf(hovered)); };
            const FilterDropdown::MenuEntry& built = w->entry();
            if (built.editButton) {
                auto item = built.action.item;
                connect(built.editButton, &QAbstractButton::clicked, this, [this, item] {
                    choose({FilterDropdown::MenuActionType::edit, item});
                });
            }
            if (built.deleteButton) {
                auto item = built.action.item;
                connect(built.deleteButton, &QAbstractButton::clicked, this, [this, item] {
                    choose({FilterDropdown::MenuActionType::remove, item});
                });
            }
            rows_.append(w);
            column->addWidget(w);
        }
        scroll_->setWidget(content);
        makeScrollAreaTransparent(scroll_);
        outer->addWidget(scroll_);
        setFocusPolicy(Qt::StrongFocus);
    }

    QList<FilterDropdown::MenuEntry> entries() const {
        QList<FilterDropdown::MenuEntry> out;
        for (auto* row : rows_) out.append(row->entry());
        return out;
    }

    // width between 180 and 320, height up to the space available
    void place(QWidget* anchor) {
        int natural = 0;
        for (auto* row : rows_) natural = qMax(natural, row->naturalWidth());
        const int width = qBound(180, natural, 320);
        int contentHeight = 16;
        for (auto* row : rows_) contentHeight += row->height();
        contentHeight += static_cast<int>(findChildren<MenuDivider*>().size());
        const QPoint topLeft = anchor->mapToGlobal(QPoint(0, 40));
        QRect screen = anchor->screen() ? anchor->screen()->availableGeometry() : QRect(0, 0, 4000, 4000);
        const int maxHeight = qMax(120, screen.bottom() - topLeft.y() - 8);
        const int height = qMin(contentHeight, maxHeight);
        QRect box(0, 0, width + 2 * shadow_, height + 2 * shadow_);
        int x = anchor->layoutDirection() == Qt::RightToLeft
                    ? anchor->mapToGlobal(QPoint(anchor->width(), 0)).x() - width
                    : topLeft.x();
        x = qBound(screen.left(), x - shadow_, qMax(screen.left(), screen.right() - box.width()));
        box.moveTo(x, topLeft.y() - shadow_);
        setGeometry(box);
    }

    std::function<void(const FilterDropdown::MenuAction&)> onChosen;

protected:
    void paintEvent(QPaintEvent*) override {
        const AppThemeColors& c = AppTheme::colors();
        QPainter painter(this);
        BoxDecoration d;
        d.fill = c.surface;
        d.border = withOpacity(c.outlineVariant, 0.5);
        if (shadow_ > 0) {
            d.radii = CornerRadii::all(12);
            d.shadows = {BoxShadow{QColor(0, 0, 0, AppTheme::isDark() ? 90 : 40), QPointF(0, 2), 8}};
        }
        paintBoxDecoration(painter, QRectF(rect()).adjusted(shadow_, shadow_, -shadow_, -shadow_), d);
    }

    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
        case Qt::Key_Escape: close(); return;
        case Qt::Key_Down: setCurrent(current_ + 1 >= rows_.size() ? 0 : current_ + 1); return;
        case Qt::Key_Up: setCurrent(current_ <= 0 ? static_cast<int>(rows_.size()) - 1 : current_ - 1); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            if (current_ >= 0 && current_ < rows_.size()) choose(rows_[current_]->entry().action);
            return;
        default: QWidget::keyPressEvent(e);
        }
    }

private:
    void setCurrent(int index) {
        current_ = index;
        for (int i = 0; i < rows_.size(); ++i) rows_[i]->setCurrent(i == index);
        if (index >= 0 && index < rows_.size()) scroll_->ensureWidgetVisible(rows_[index], 0, 0);
    }

    void choose(const FilterDropdown::MenuAction& action) {
        if (chosen_) return;
        chosen_ = true;
        auto callback = onChosen;
        close();
        if (callback) callback(action);
    }

    const int shadow_;  // the margin the shadow takes around the box
    QScrollArea* scroll_;
    QList<MenuEntryWidget*> rows_;
    int current_ = -1;
    bool chosen_ = false;
};

}  // namespace

FilterDropdown::FilterDropdown(Options options, QWidget* parent) : QWidget(parent), options_(std::move(options)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* trigger = new DropdownTrigger(options_.icon, options_.maxWidth, this);
    trigger_ = trigger;
    row->addWidget(trigger);
    // a click on the button while the menu is open only closes the menu
    trigger->setAttribute(Qt::WA_NoMouseReplay);
    connect(trigger, &QAbstractButton::clicked, this, &FilterDropdown::openMenu);
    trigger->setState(buttonText(), isActive());
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString FilterDropdown::buttonText() const { return options_.selected ? options_.selected->label : options_.label; }

void FilterDropdown::setItems(const QList<DropdownItem>& items) {
    options_.items = items;
    static_cast<DropdownTrigger*>(trigger_)->setState(buttonText(), isActive());
}

void FilterDropdown::setSelected(const std::optional<DropdownItem>& selected) {
    options_.selected = selected;
    static_cast<DropdownTrigger*>(trigger_)->setState(buttonText(), isActive());
}

QList<FilterDropdown::MenuEntry> FilterDropdown::buildEntries() const {
    QList<MenuEntry> entries;
    if (options_.allEntry) {
        MenuEntry all;
        all.action = {MenuActionType::clear, std::nullopt};
        all.text = trKey("common.allLabel", {{QStringLiteral("label"), options_.label}});
        all.selected = !options_.selected.has_value();
        entries.append(all);
    }
    for (const DropdownItem& item : options_.items) {
        MenuEntry e;
        e.action = {MenuActionType::select, item};
        e.text = item.label;
        e.selected = options_.selected && *options_.selected == item;
        e.editable = static_cast<bool>(options_.onEdit);
        e.deletable = static_cast<bool>(options_.onDelete);
        entries.append(e);
    }
    if (options_.onAdd) {
        MenuEntry add;
        add.action = {MenuActionType::add, std::nullopt};
        add.text = options_.addLabel.isEmpty() ? trKey("common.add") : options_.addLabel;
        add.isAdd = true;
        entries.append(add);
    }
    return entries;
}

int FilterDropdown::menuDividerCount() const { return (options_.items.isEmpty() ? 0 : 1) + (options_.onAdd ? 1 : 0); }

void FilterDropdown::openMenu() {
    if (isMenuOpen()) return;
    auto* popup = new FilterMenuPopup(this, buildEntries(), options_.icon);
    QPointer<FilterDropdown> self(this);
    popup->onChosen = [self](const MenuAction& action) {
        // after the menu has gone, so a handler may rebuild or delete this dropdown
        QTimer::singleShot(0, self, [self, action] {
            if (self) self->dispatch(action);
        });
    };
    menu_ = popup;
    popup->place(trigger_);
    popup->show();
    popup->setFocus(Qt::PopupFocusReason);
}

void FilterDropdown::closeMenu() {
    if (menu_) menu_->close();
}

bool FilterDropdown::isMenuOpen() const { return menu_ && menu_->isVisible(); }

QWidget* FilterDropdown::menu() const { return menu_; }

QList<FilterDropdown::MenuEntry> FilterDropdown::menuEntries() const {
    if (auto* popup = dynamic_cast<FilterMenuPopup*>(menu_.data())) return popup->entries();
    return {};
}

void FilterDropdown::dispatch(const MenuAction& action) {
    switch (action.type) {
    case MenuActionType::clear:
        if (options_.onChanged) options_.onChanged(std::nullopt);
        break;
    case MenuActionType::select:
        if (options_.onChanged) options_.onChanged(action.item);
        break;
    case MenuActionType::add:
        if (options_.onAdd) options_.onAdd();
        break;
    case MenuActionType::edit:
        if (options_.onEdit && action.item) options_.onEdit(*action.item);
        break;
    case MenuActionType::remove:
        if (options_.onDelete && action.item) options_.onDelete(*action.item);
        break;
    }
}
