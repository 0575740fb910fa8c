#include "features/suppliers/presentation/widgets/suppliers_list_section.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_animation.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"
#include "features/suppliers/presentation/dialogs/delete_confirm_dialog.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The shared card in the theme of the widget it is painted for.
AppDecorations::CardOptions cardOptions(const QWidget* context) {
    AppDecorations::CardOptions options;
    options.context = context;
    return options;
}

constexpr int kNameStretch = 3;
constexpr int kPhoneStretch = 2;
constexpr int kAvatarSize = 38;

DecoratedBox* card(QWidget* parent) {
    auto* box =
        new DecoratedBox([](const DecoratedBox& self) { return AppDecorations::card(cardOptions(&self)); }, parent);
    return box;
}

// The initials on a tile of the name's hue.
class SupplierAvatar : public QWidget {
public:
    SupplierAvatar(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
        setFixedSize(kAvatarSize, kAvatarSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto colors = SupplierListTile::avatarColors(name_);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors.background);
        p.drawRoundedRect(QRectF(rect()), 10, 10);
        QFont font = AppTextStyles::body().font;
        font.setWeight(QFont::Bold);
        p.setFont(font);
        p.setPen(colors.foreground);
        p.drawText(rect(), Qt::AlignCenter, SupplierListTile::initials(name_));
    }

private:
    QString name_;
};

// A centred message card for the list's other states.
DecoratedBox* stateCard(QWidget* top, const QString& title, const QString& subtitle, QWidget* action, QWidget* parent) {
    auto* box = card(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(10);
    column->addWidget(top, 0, Qt::AlignHCenter);
    if (!title.isEmpty()) {
        auto* label = new AppLabel(title, AppTextStyles::title(), box);
        label->setAlignment(Qt::AlignHCenter);
        label->setMaxLines(0);
        column->addWidget(label);
    }
    if (!subtitle.isEmpty()) {
        auto* label = new AppLabel(subtitle, AppTextStyles::bodySmall(), box);
        label->setColor(&AppThemeColors::onSurfaceMuted);
        label->setAlignment(Qt::AlignHCenter);
        label->setMaxLines(0);
        column->addWidget(label);
    }
    if (action) column->addWidget(action, 0, Qt::AlignHCenter);
    return box;
}

}  // namespace

QString SupplierListTile::initials(const QString& companyName) {
    const QStringList parts = companyName.split(QLatin1Char(' '));
    QString text;
    for (qsizetype i = 0; i < parts.size() && i < 2; ++i)
        if (!parts[i].isEmpty()) text += parts[i].left(1).toUpper();
    return text;
}

SupplierListTile::AvatarColors SupplierListTile::avatarColors(const QString& companyName) {
    int sum = 0;
    for (const QChar unit : companyName) sum += unit.unicode();
    const qreal hue = (sum % 12) * 30 / 360.0;
    return {QColor::fromHslF(hue, 0.45, 0.88), QColor::fromHslF(hue, 0.55, 0.28)};
}

SupplierListTile::SupplierListTile(const SupplierModel& supplier, std::shared_ptr<SuppliersCubit> cubit,
                                   std::function<void(const SupplierModel&)> onDelete, QWidget* parent)
    : QWidget(parent), supplier_(supplier), cubit_(std::move(cubit)), onDelete_(std::move(onDelete)) {
    setCursor(Qt::PointingHandCursor);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    box_ = new DecoratedBox(
        [this](const DecoratedBox&) {
            BoxDecoration d;
            const auto& c = AppTheme::colors();
            d.fill = selected_ ? ThemeColor(&AppThemeColors::primary, 0.08).resolve(c) : QColor(Qt::transparent);
            return d;
        },
        this);
    box_->setTransitionMs(150);
    outer->addWidget(box_);
    auto* row = new QHBoxLayout(box_);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(12);
    row->addWidget(new SupplierAvatar(supplier_.companyName, box_));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new AppLabel(supplier_.companyName, AppTextStyles::body().withWeight(600), box_);
    auto* email = new AppLabel(supplier_.email, AppTextStyles::bodySmall(), box_);
    email->setColor(&AppThemeColors::onSurfaceMuted);
    texts->addWidget(name);
    texts->addWidget(email);
    email->setVisible(!supplier_.email.isEmpty());  // the name alone stays centred
    row->addLayout(texts, kNameStretch);
    // a left-to-right mark keeps "+20 ..." in order inside right-to-left text
    phone_ = new AppLabel(QChar(0x200E) + supplier_.phone, AppTextStyles::mono(), box_);
    row->addWidget(phone_, kPhoneStretch);

    auto* edit = new AppIconButton(QStringLiteral("edit"), 18, &AppThemeColors::onSurfaceVariant, box_);
    edit->setToolTip(trKey("suppliers.editTooltip"));
    connect(edit, &QAbstractButton::clicked, this, [this] { cubit_->openEditForm(supplier_); });
    edit_ = edit;
    auto* more = new AppIconButton(QStringLiteral("more_vert"), 18, &AppThemeColors::onSurfaceVariant, box_);
    connect(more, &QAbstractButton::clicked, this, [this, more] {
        auto* menu = new QMenu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction* remove =
            menu->addAction(MaterialIcons::icon(QStringLiteral("delete_outline"), AppTheme::colors().error, 18),
                            trKey("suppliers.delete"));
        connect(remove, &QAction::triggered, this, [this] { chooseDelete(); });
        menu->popup(more->mapToGlobal(QPoint(0, more->height())));
    });
    row->addWidget(edit);
    row->addWidget(more);

    // the faint bottom border of every row
    auto* border = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().divider;
            return d;
        },
        this);
    border->setFixedHeight(1);
    outer->addWidget(border);
}

QWidget* SupplierListTile::phoneLabel() const { return phone_; }

void SupplierListTile::setSelected(bool selected) {
    if (selected_ == selected) return;
    selected_ = selected;
    box_->update();
}

void SupplierListTile::setWide(bool wide) { phone_->setVisible(wide); }

void SupplierListTile::chooseDelete() {
    if (onDelete_) onDelete_(supplier_);
}

void SupplierListTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        cubit_->selectSupplier(supplier_);
    QWidget::mouseReleaseEvent(event);
}

SuppliersListView::SuppliersListView(std::shared_ptr<SuppliersCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* box = card(this);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);

    auto* header = new QWidget(box);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 10, 12, 10);
    headerRow->setSpacing(12);
    headerRow->addSpacing(kAvatarSize);
    auto* nameHeader = new AppLabel(trKey("suppliers.colSupplierName"), AppTextStyles::caption(), header);
    nameHeader->setColor(&AppThemeColors::onSurfaceMuted);
    headerRow->addWidget(nameHeader, kNameStretch);
    phoneHeader_ = new AppLabel(trKey("suppliers.colPhone"), AppTextStyles::caption(), header);
    phoneHeader_->setColor(&AppThemeColors::onSurfaceMuted);
    headerRow->addWidget(phoneHeader_, kPhoneStretch);
    headerRow->addSpacing(2 * (18 + 16) + 12);  // over the two action buttons
    column->addWidget(header);
    auto* divider = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = AppTheme::colors().divider;
            return d;
        },
        box);
    divider->setFixedHeight(1);
    column->addWidget(divider);
    rows_ = new QVBoxLayout;
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(0);
    column->addLayout(rows_);
}

QWidget* SuppliersListView::phoneHeader() const { return phoneHeader_; }

void SuppliersListView::setSuppliers(const QList<SupplierModel>& suppliers, const std::optional<QString>& selectedId) {
    bool same = suppliers.size() == shown_.size();
    for (qsizetype i = 0; same && i < suppliers.size(); ++i) same = suppliers[i].sameValues(shown_[i]);
    if (!same) {
        for (SupplierListTile* tile : tiles_) tile->deleteLater();
        tiles_.clear();
        shown_ = suppliers;
        for (const SupplierModel& supplier : suppliers) {
            auto* tile = new SupplierListTile(
                supplier, cubit_, [this](const SupplierModel& s) { confirmDelete(s); }, this);
            tile->setWide(wide_);
            rows_->addWidget(tile);
            tiles_.append(tile);
        }
    }
    for (SupplierListTile* tile : tiles_) tile->setSelected(selectedId && tile->supplier().id == *selectedId);
}

void SuppliersListView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth(width());
}

void SuppliersListView::applyWidth(int width) {
    const bool wide = width > wideAbove;
    if (wide == wide_) return;
    wide_ = wide;
    phoneHeader_->setVisible(wide);
    for (SupplierListTile* tile : tiles_) tile->setWide(wide);
}

QCoro::Task<> SuppliersListView::confirmDelete(SupplierModel supplier) {
    QPointer<SuppliersListView> self(this);
    auto cubit = cubit_;
    bool confirmed = false;
    auto asked = suppliers::DeleteConfirmDialog::show(this, supplier.companyName, [&confirmed] { confirmed = true; });
    co_await asked;
    if (!self || !confirmed) co_return;
    auto password = showAdminPasswordDialog(window());
    const bool granted = co_await password;
    if (!self || !granted) co_return;
    auto removal = cubit->deleteSupplier(supplier.id);
    const bool deleted = co_await removal;
    if (!self) co_return;
    if (deleted)
        AppSnackBar::showSuccess(this, trKey("suppliers.deletedSuccess"));
    else
        AppSnackBar::showError(this, cubit->state().errorMessage.value_or(trKey("suppliers.genericError")));
}

SuppliersListSection::SuppliersListSection(std::shared_ptr<SuppliersCubit> cubit, QWidget* parent)
    : QWidget(parent), cubit_(std::move(cubit)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    list_ = new SuppliersListView(cubit_, this);
    list_->hide();
    layout_->addWidget(list_);
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    render();
}

void SuppliersListSection::present(Shown shown, QWidget* view) {
    if (current_ && current_ != list_) current_->deleteLater();
    if (current_ == list_ && view != list_) list_->hide();
    current_ = view;
    shown_ = shown;
    if (view != list_) layout_->addWidget(view);
    view->show();
}

void SuppliersListSection::render() {
    const SuppliersState& s = cubit_->state();
    auto addButton = [this] {
        return new PrimaryButton(
            trKey("suppliers.add"), [cubit = cubit_] { cubit->openAddForm(); }, QStringLiteral("add"));
    };
    if (s.status == SuppliersStatus::loading || s.status == SuppliersStatus::initial) {
        if (shown_ == Shown::loading && current_) return;
        auto* animation = new AppAnimation(AppAnimation::Kind::loading);
        animation->setFixedSize(100, 100);
        present(Shown::loading, stateCard(animation, QString(), trKey("suppliers.loading"), nullptr, this));
        return;
    }
    if (s.status == SuppliersStatus::failure) {
        const QString message = s.errorMessage.value_or(trKey("suppliers.genericError"));
        if (shown_ == Shown::error && errorShown_ == message && current_) return;
        errorShown_ = message;
        auto* icon = new MaterialIconView(QStringLiteral("error_outline"), 44, &AppThemeColors::error);
        present(Shown::error, stateCard(icon, trKey("suppliers.errorTitle"), message, addButton(), this));
        return;
    }
    if (s.filteredSuppliers.isEmpty()) {
        const bool searching = !s.searchQuery.isEmpty();
        const Shown kind = searching ? Shown::emptySearch : Shown::empty;
        if (shown_ == kind && current_) return;
        auto* icon = new MaterialIconView(searching ? QStringLiteral("search_off") : QStringLiteral("storefront"), 44,
                                          &AppThemeColors::onSurfaceMuted);
        present(kind, stateCard(icon, trKey(searching ? "suppliers.emptySearchTitle" : "suppliers.emptyTitle"),
                                trKey(searching ? "suppliers.emptySearchSubtitle" : "suppliers.emptySubtitle"),
                                searching ? nullptr : addButton(), this));
        return;
    }
    list_->setSuppliers(s.filteredSuppliers,
                        s.selectedSupplier ? std::optional<QString>(s.selectedSupplier->id) : std::nullopt);
    if (shown_ != Shown::list || current_ != list_) present(Shown::list, list_);
}
