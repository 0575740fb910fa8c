#include "core/widgets/search_select_dropdown.h"

#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/utils/number_text.h"
#include "core/utils/search_fold.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/scan_keys.h"
#include "core/widgets/window_blending.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Fixed colours: the field and its view look the same in both themes.
// The theme's, read when painted or built (the view is built at each opening), so the field
// and its view follow a switch to the dark theme like the other inputs.
QColor fieldFill() { return AppTheme::current().inputs.fill; }
QColor borderColor() { return AppTheme::current().inputs.border; }
QColor mutedColor() { return AppTheme::current().inputs.labelAndHint; }
QColor textColor() { return AppTheme::colors().onSurface; }
QColor brandColor() { return AppTheme::colors().primary; }
constexpr int kFieldHeight = 46;
constexpr int kShadow = 10;

class ResultsModel : public QAbstractListModel {
public:
    explicit ResultsModel(QObject* parent) : QAbstractListModel(parent) {}
    void setRows(std::vector<int> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    int itemAt(int row) const { return rows_[size_t(row)]; }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::UserRole && index.isValid()) return rows_[size_t(index.row())];
        return {};
    }

private:
    std::vector<int> rows_;
};

class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(const SearchSelectDropdownBase* owner, QObject* parent) : QStyledItemDelegate(parent), owner_(owner) {}

    int rowHeight() const { return AppTheme::dense(hasSubtitles_ ? 60 : 48); }
    void setHasSubtitles(bool has) { hasSubtitles_ = has; }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(100, rowHeight()); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const int item = index.data(Qt::UserRole).toInt();
        const QRect r = option.rect;
        const Qt::LayoutDirection dir = option.direction;
        auto visual = [&](const QRectF& logical) {
            return QRectF(QStyle::visualRect(dir, r, logical.toAlignedRect()));
        };
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool selected = owner_->isSelected(item);
        if (selected) painter->fillRect(r, withOpacity(brandColor(), 0.06));
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            painter->fillRect(r, withOpacity(textColor(), option.state & QStyle::State_Selected ? 0.08 : 0.04));

        // leading badge
        const QRectF badge(r.left() + 16, r.top() + (r.height() - 32) / 2.0, 32, 32);
        painter->setPen(Qt::NoPen);
        painter->setBrush(withOpacity(brandColor(), 0.10));
        painter->drawEllipse(visual(badge));
        MaterialIcons::paint(*painter, visual(badge), owner_->texts().icon, brandColor(), 16);

        // trailing
        const QString trailing = owner_->itemTrailing(item);
        qreal right = r.right() - 16;
        painter->setLayoutDirection(dir);
        if (!trailing.isEmpty()) {
            const AppTextStyle mono = AppTextStyles::mono().withWeight(700);
            const qreal w = QFontMetricsF(mono.font).horizontalAdvance(trailing);
            const QRectF t(right - w, r.top(), w + 1, r.height());
            painter->setFont(mono.font);
            painter->setPen(textColor());
            painter->drawText(visual(t), Qt::AlignCenter, trailing);
            right -= w + 16;
        } else if (selected) {
            const QRectF check(right - 18, r.top() + (r.height() - 18) / 2.0, 18, 18);
            MaterialIcons::paint(*painter, visual(check), QStringLiteral("check"), brandColor(), 18);
            right -= 18 + 16;
        }

        // title and subtitle
        const qreal left = badge.right() + 16;
        const qreal width = qMax<qreal>(0, right - left);
        const AppTextStyle title = AppTextStyles::bodySmall().withWeight(600);
        const AppTextStyle sub = AppTextStyles::bodySmall();
        const QString subtitle = owner_->itemSubtitle(item);
        const qreal line = 18;
        const qreal block = subtitle.isEmpty() ? line : 2 * line;
        qreal y = r.top() + (r.height() - block) / 2.0;
        const Qt::Alignment align = QStyle::visualAlignment(dir, Qt::AlignLeft) | Qt::AlignVCenter;
        painter->setFont(title.font);
        painter->setPen(textColor());
        painter->drawText(visual(QRectF(left, y, width, line)), align,
                          QFontMetricsF(title.font).elidedText(owner_->itemLabel(item), Qt::ElideRight, width));
        if (!subtitle.isEmpty()) {
            y += line;
            painter->setFont(sub.font);
            painter->setPen(mutedColor());
            painter->drawText(visual(QRectF(left, y, width, line)), align,
                              QFontMetricsF(sub.font).elidedText(subtitle, Qt::ElideRight, width));
        }
        painter->restore();
    }

private:
    const SearchSelectDropdownBase* owner_;
    bool hasSubtitles_ = false;
};

}  // namespace

// The anchored search view: an input over the list of matches.
class SearchSelectView : public QWidget {
public:
    explicit SearchSelectView(SearchSelectDropdownBase* owner)
        : QWidget(owner, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint),
          owner_(owner),
          // Rounded with a shadow around it only where the window system blends; otherwise
          // the view is the opaque rectangle of its box.
          shadow_(WindowBlending::translucentWindowsBlend() ? kShadow : 0) {
        setObjectName(QStringLiteral("SearchSelectView"));
        setAttribute(Qt::WA_TranslucentBackground, shadow_ > 0);
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(shadow_ + 1, shadow_ + 1, shadow_ + 1, shadow_ + 1);
        outer->setSpacing(0);

        auto* head = new QHBoxLayout;
        head->setContentsMargins(8, 4, 12, 4);
        head->setSpacing(4);
        const bool rtl = owner_->layoutDirection() == Qt::RightToLeft;
        auto* back = new AppIconButton(rtl ? QStringLiteral("arrow_forward") : QStringLiteral("arrow_back"), 20,
                                       mutedColor(), this);
        back->setToolTip(QString());
        connect(back, &QAbstractButton::clicked, this, [this] { close(); });
        head->addWidget(back);
        input_ = new QLineEdit(this);
        input_->setFrame(false);
        input_->setPlaceholderText(owner_->texts().searchHintText.isEmpty() ? trKey("common.searchHint")
                                                                            : owner_->texts().searchHintText);
        input_->setFont(AppTextStyles::body().font);
        input_->setAlignment(Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        input_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 8px 4px;"
                                             " color: %1; selection-background-color: %2; selection-color: %3; }")
                                  .arg(textColor().name(), brandColor().name(), AppTheme::colors().onPrimary.name()));
        QPalette p = input_->palette();
        p.setColor(QPalette::PlaceholderText, mutedColor());
        input_->setPalette(p);
        input_->installEventFilter(this);
        head->addWidget(input_, 1);
        outer->addLayout(head);

        auto* divider = new QWidget(this);
        divider->setFixedHeight(1);
        divider->setStyleSheet(QStringLiteral("background: %1;").arg(borderColor().name()));
        outer->addWidget(divider);

        list_ = new QListView(this);
        list_->setFrameShape(QFrame::NoFrame);
        list_->setUniformItemSizes(true);
        list_->setMouseTracking(true);
        list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list_->setSelectionMode(QAbstractItemView::SingleSelection);
        list_->setStyleSheet(
            QStringLiteral(
                "QListView { background: transparent; border: none; outline: none; }"
                "QListView::item, QListView::item:hover, QListView::item:selected { background: transparent; }"
                "QScrollBar:vertical { background: transparent; width: 8px; }"
                "QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 32px; }"
                "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                .arg(AppTheme::current().scrollBars.thumb.name()));
        list_->viewport()->setAutoFillBackground(false);
        model_ = new ResultsModel(this);
        delegate_ = new RowDelegate(owner_, this);
        list_->setModel(model_);
        list_->setItemDelegate(delegate_);
        connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) { choose(index.row()); });
        outer->addWidget(list_, 1);

        empty_ = new QWidget(this);
        auto* emptyRow = new QHBoxLayout(empty_);
        emptyRow->setContentsMargins(16, 16, 16, 16);
        emptyRow->setSpacing(8);
        emptyRow->addWidget(new MaterialIconView(QStringLiteral("search_off"), 20, mutedColor(), empty_), 0,
                            Qt::AlignTop);
        emptyLabel_ = new AppLabel(owner_->texts().emptyResultsText, AppTextStyles::bodySmall(), empty_);
        emptyLabel_->setColor(mutedColor());
        emptyLabel_->setMaxLines(2);
        emptyRow->addWidget(emptyLabel_, 1);
        outer->addWidget(empty_);

        connect(input_, &QLineEdit::textChanged, this, [this](const QString& text) {
            owner_->text_ = text;
            owner_->update();
            refresh();
        });
    }

    QLineEdit* input() const { return input_; }
    QListView* list() const { return list_; }
    bool showsEmpty() const { return !empty_->isHidden(); }
    int rows() const { return showsEmpty() ? 0 : model_->rowCount(); }

    void setQuery(const QString& text) {
        if (input_->text() != text) input_->setText(text);
    }

    void refresh() {
        std::vector<int> rows = owner_->filtered(input_->text());
        bool subtitles = false;
        for (int i = 0; i < owner_->itemCount() && i < 64 && !subtitles; ++i)
            subtitles = !owner_->itemSubtitle(i).isEmpty();
        delegate_->setHasSubtitles(subtitles);
        const bool empty = rows.empty();
        model_->setRows(std::move(rows));
        list_->setVisible(!empty);
        empty_->setVisible(empty);
        place();
    }

    void choose(int row) {
        if (row < 0 || row >= model_->rowCount()) return;
        const int item = model_->itemAt(row);
        QPointer<SearchSelectDropdownBase> owner = owner_;
        owner_->doSelect(item);
        Q_UNUSED(owner);
    }

    void place() {
        const QRect anchor(owner_->mapToGlobal(QPoint(0, 0)), owner_->size());
        const int width = qMin(anchor.width(), owner_->texts().maxViewWidth);
        const int header = 46 + 1;
        const int content =
            showsEmpty() ? empty_->sizeHint().height() : model_->rowCount() * delegate_->rowHeight() + 4;
        int height = qMin(header + content, owner_->texts().maxViewHeight);
        QRect screen = owner_->screen() ? owner_->screen()->availableGeometry() : QRect(0, 0, 4000, 4000);
        int top = anchor.top();
        if (top + height > screen.bottom()) top = qMax(screen.top(), screen.bottom() - height);
        int left = owner_->layoutDirection() == Qt::RightToLeft ? anchor.right() + 1 - width : anchor.left();
        setGeometry(QRect(left, top, width, height).adjusted(-shadow_ - 1, -shadow_ - 1, shadow_ + 1, shadow_ + 1));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        BoxDecoration d;
        d.fill = fieldFill();
        d.border = borderColor();
        if (shadow_ > 0) {
            d.radii = CornerRadii::all(8);
            d.shadows = {BoxShadow{QColor(0, 0, 0, 45), QPointF(0, 3), 10}};
        }
        paintBoxDecoration(painter, QRectF(rect()).adjusted(shadow_, shadow_, -shadow_, -shadow_), d);
    }

    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        owner_->handleOpenStateChange(true);
    }

    void hideEvent(QHideEvent* event) override {
        QWidget::hideEvent(event);
        owner_->handleOpenStateChange(false);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == input_ && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            const int rows = model_->rowCount();
            const int current = list_->currentIndex().isValid() ? list_->currentIndex().row() : -1;
            switch (key->key()) {
            case Qt::Key_Down:
                if (rows > 0) list_->setCurrentIndex(model_->index(qMin(rows - 1, current + 1)));
                return true;
            case Qt::Key_Up:
                if (rows > 0) list_->setCurrentIndex(model_->index(qMax(0, current - 1)));
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (owner_->takeScan(input_->text())) return true;
                if (const int exact = owner_->exactCodeMatch(input_->text().trimmed()); exact >= 0) {
                    owner_->doSelect(exact);
                } else if (current >= 0) {
                    choose(current);
                } else if (rows == 1) {
                    choose(0);
                } else if (owner_->takesScans()) {
                    // A code that names nothing: the next scan replaces it.
                    input_->selectAll();
                }
                return true;
            case Qt::Key_Escape: close(); return true;
            default: break;
            }
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    SearchSelectDropdownBase* owner_;
    const int shadow_;  // the margin the shadow takes around the box
    QLineEdit* input_;
    QListView* list_;
    ResultsModel* model_;
    RowDelegate* delegate_;
    QWidget* empty_;
    AppLabel* emptyLabel_;
};

SearchSelectDropdownBase::SearchSelectDropdownBase(Texts texts, QWidget* parent)
    : QWidget(parent), texts_(std::move(texts)) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* clear = new AppIconButton(QStringLiteral("close"), 16, mutedColor(), this);
    clear->setPadding(0);
    clear->setToolTip(trKey("common.clear"));
    clear->hide();
    clear_ = clear;
    connect(clear_, &QAbstractButton::clicked, this, [this] { clearSelection(); });
    // A scan's first key opens the search from here; the rest go to its field.
    scanKeys_ = new ScanKeys(this);
    scanKeys_->watchFeeder(this);
}

QSize SearchSelectDropdownBase::sizeHint() const { return QSize(280, kFieldHeight); }
QSize SearchSelectDropdownBase::minimumSizeHint() const { return QSize(120, kFieldHeight); }

std::vector<int> SearchSelectDropdownBase::filtered(const QString& query) const {
    const QString q = SearchFold::fold(query.trimmed());
    const int count = itemCount();
    std::vector<int> out;
    if (q.isEmpty()) {
        out.resize(size_t(count));
        for (int i = 0; i < count; ++i) out[size_t(i)] = i;
        return out;
    }
    if (!cacheValid_ || static_cast<int>(searchCache_.size()) != count) {
        searchCache_.resize(size_t(count));
        for (int i = 0; i < count; ++i) searchCache_[size_t(i)] = SearchFold::fold(itemSearchText(i));
        cacheValid_ = true;
    }
    for (int i = 0; i < count; ++i) {
        if (searchCache_[size_t(i)].contains(q)) out.push_back(i);
    }
    return out;
}

void SearchSelectDropdownBase::itemsChanged() {
    cacheValid_ = false;
    refreshResults();
    update();
}

void SearchSelectDropdownBase::refreshResults() {
    if (auto* view = static_cast<SearchSelectView*>(view_.data())) view->refresh();
}

void SearchSelectDropdownBase::syncFromSelection() { setText(valueLabel()); }

void SearchSelectDropdownBase::setText(const QString& text) {
    text_ = text;
    if (auto* view = static_cast<SearchSelectView*>(view_.data())) view->setQuery(text);
    placeClearButton();
    update();
}

void SearchSelectDropdownBase::openView() {
    if (isViewOpen()) return;
    auto* view = new SearchSelectView(this);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view_ = view;
    view->setQuery(text_);
    view->refresh();
    view->show();
    scanKeys_->watchField(view->input());
    view->input()->setFocus(Qt::PopupFocusReason);
}

void SearchSelectDropdownBase::closeView() {
    if (view_) view_->close();
}

const std::vector<ScaleCode::Pattern>& SearchSelectDropdownBase::scalePatterns() {
    return EffectiveSettings::current().scalePatterns;
}

int SearchSelectDropdownBase::moneyDecimals() { return EffectiveSettings::moneyDecimals(); }

void SearchSelectDropdownBase::refuseScan(const QString& message) {
    AppSnackBar::showError(this, message);
    if (QLineEdit* input = searchInput()) input->selectAll();
}

QString SearchSelectDropdownBase::wholeUnitsRefusal(const QString& code, double quantity) {
    return trKey("scaleLabel.wholeUnits",
                 {{QStringLiteral("code"), code}, {QStringLiteral("quantity"), quantityText(quantity)}});
}

bool SearchSelectDropdownBase::isViewOpen() const { return view_ && view_->isVisible(); }

QLineEdit* SearchSelectDropdownBase::searchInput() const {
    auto* view = static_cast<SearchSelectView*>(view_.data());
    return view ? view->input() : nullptr;
}

QListView* SearchSelectDropdownBase::resultsList() const {
    auto* view = static_cast<SearchSelectView*>(view_.data());
    return view ? view->list() : nullptr;
}

int SearchSelectDropdownBase::visibleRowCount() const {
    auto* view = static_cast<SearchSelectView*>(view_.data());
    return view ? view->rows() : 0;
}

bool SearchSelectDropdownBase::showsEmptyResults() const {
    auto* view = static_cast<SearchSelectView*>(view_.data());
    return view && view->showsEmpty();
}

void SearchSelectDropdownBase::chooseRow(int row) {
    if (auto* view = static_cast<SearchSelectView*>(view_.data())) view->choose(row);
}

void SearchSelectDropdownBase::handleOpenStateChange(bool open) {
    if (open == lastOpen_) return;
    lastOpen_ = open;
    QPointer<SearchSelectDropdownBase> self(this);
    if (open) {
        // the view starts with every item listed
        if (!text_.isEmpty()) {
            QTimer::singleShot(0, this, [self] {
                if (self) self->setText(QString());
            });
        }
    } else {
        // Not when typing has opened the view again meanwhile.
        QTimer::singleShot(0, this, [self] {
            if (self && !self->isViewOpen()) self->syncFromSelection();
        });
    }
}

void SearchSelectDropdownBase::doSelect(int index) {
    const QString label = itemLabel(index);
    closeView();
    setText(label);
    select(index);
}

void SearchSelectDropdownBase::clearSelection() {
    setText(QString());
    clearValue();
}

bool SearchSelectDropdownBase::clearButtonVisible() const { return texts_.showClear && hasValue() && !text_.isEmpty(); }

void SearchSelectDropdownBase::placeClearButton() {
    const bool visible = clearButtonVisible();
    clear_->setVisible(visible);
    if (!visible) return;
    // the chevron takes 20 + 4 at the end, after the clear button and its gap of 4
    const QRect logical(width() - 12 - 4 - 20 - 4 - 16, (height() - 16) / 2, 16, 16);
    clear_->setGeometry(QStyle::visualRect(layoutDirection(), rect(), logical));
}

void SearchSelectDropdownBase::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeClearButton();
}

bool SearchSelectDropdownBase::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverLeave: update(); break;
    case QEvent::LayoutDirectionChange: placeClearButton(); break;
    default: break;
    }
    return QWidget::event(event);
}

void SearchSelectDropdownBase::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void SearchSelectDropdownBase::mouseReleaseEvent(QMouseEvent* event) {
    const bool wasPressed = pressed_;
    pressed_ = false;
    update();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) openView();
    QWidget::mouseReleaseEvent(event);
}

void SearchSelectDropdownBase::openWithTyped(const QString& typed) {
    setText(QString());  // the view starts from what is typed, not from the last choice
    openView();
    if (QLineEdit* input = searchInput()) input->insert(typed);
}

void SearchSelectDropdownBase::keyPressEvent(QKeyEvent* event) {
    // Shortcuts belong to the page around the field.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Down: openView(); return;
    default:
        if (takesScans() && !event->text().isEmpty() && event->text().front().isPrint()) {
            openWithTyped(event->text());
            return;
        }
        QWidget::keyPressEvent(event);
    }
}

void SearchSelectDropdownBase::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    BoxDecoration d;
    d.fill = fieldFill();
    d.border = borderColor();
    d.radii = CornerRadii::all(8);
    paintBoxDecoration(painter, box, d);
    if (pressed_ || underMouse() || hasFocus()) {
        painter.fillPath(roundedRectPath(box, d.radii), withOpacity(textColor(), pressed_ ? 0.10 : 0.04));
    }
    const Qt::LayoutDirection dir = layoutDirection();
    auto visual = [&](const QRectF& logical) {
        return QRectF(QStyle::visualRect(dir, rect(), logical.toAlignedRect()));
    };
    const qreal mid = height() / 2.0;
    MaterialIcons::paint(painter, visual(QRectF(12, mid - 10, 20, 20)), texts_.icon, mutedColor(), 20);
    const qreal chevronLeft = width() - 12 - 4 - 20;
    MaterialIcons::paint(painter, visual(QRectF(chevronLeft, mid - 10, 20, 20)), QStringLiteral("expand_more"),
                         mutedColor(), 20);
    qreal textRight = chevronLeft - 4;
    if (clearButtonVisible()) textRight -= 16 + 4;
    const qreal textLeft = 12 + 20 + 12;
    const QRectF textRect(textLeft, 0, qMax<qreal>(0, textRight - textLeft), height());
    const AppTextStyle style = AppTextStyles::body();
    painter.setFont(style.font);
    painter.setLayoutDirection(dir);
    const bool empty = text_.isEmpty();
    painter.setPen(empty ? mutedColor() : textColor());
    const QString shown =
        QFontMetricsF(style.font).elidedText(empty ? texts_.hintText : text_, Qt::ElideRight, textRect.width());
    painter.drawText(visual(textRect), QStyle::visualAlignment(dir, Qt::AlignLeft) | Qt::AlignVCenter, shown);
}
