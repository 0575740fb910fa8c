#include "features/product/presentation/widgets/product_filter_bar.h"

#include "core/localization/localization.h"
#include "core/theme/app_decorations.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/theme/material_icons.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/material_icon_view.h"
#include "core/widgets/wrap_layout.h"
#include "features/category/presentation/cubit/category_cubit.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/product/presentation/widgets/category_filter_dropdown.h"
#include "features/product/presentation/widgets/unit_filter_dropdown.h"
#include "features/unit/presentation/cubit/unit_cubit.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {

constexpr ProductSortField kSortFields[] = {ProductSortField::name,         ProductSortField::sku,
                                            ProductSortField::stock,        ProductSortField::costPrice,
                                            ProductSortField::sellingPrice, ProductSortField::createdAt};

class ToggleButton : public QAbstractButton {
public:
    ToggleButton(const QString& icon, const QString& tooltip, QWidget* parent) : QAbstractButton(parent), icon_(icon) {
        setToolTip(tooltip);
        setCursor(Qt::PointingHandCursor);
        setCheckable(true);
        setFixedSize(32, 30);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const auto& c = AppTheme::colors();
        if (isChecked()) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::isDark() ? c.primaryContainer : ThemeColor(&AppThemeColors::primary, 0.14).resolve());
            p.drawRoundedRect(QRectF(rect()), 8, 8);
        }
        const QColor color = isChecked() ? (AppTheme::isDark() ? c.onPrimary : c.primary) : c.onSurfaceVariant;
        MaterialIcons::paint(p, QRectF(rect()), icon_, color, 16);
    }

private:
    QString icon_;
};

}  // namespace

QString productSortFieldLabel(ProductSortField field) {
    switch (field) {
    case ProductSortField::name: return trKey("products.sort.name");
    case ProductSortField::sku: return trKey("products.sort.sku");
    case ProductSortField::stock: return trKey("products.sort.stock");
    case ProductSortField::costPrice: return trKey("products.sort.costPrice");
    case ProductSortField::sellingPrice: return trKey("products.sort.sellingPrice");
    case ProductSortField::createdAt: return trKey("products.sort.dateAdded");
    }
    return {};
}

ProductSearchBar::ProductSearchBar(std::function<void(const QString&)> onChanged, QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    field_ = new AppInputField(
        [this] {
            return AppDecorations::searchField(trKey("products.searchBarcodeHint"), this,
                                               QStringLiteral("qr_code_scanner"));
        },
        1, this);
    field_->setTextStyle(AppTextStyles::body());
    layout->addWidget(field_);
    connect(field_, &AppInputField::textChanged, this, [onChanged](const QString& text) {
        if (onChanged) onChanged(text);
    });
    setMinimumWidth(220);
}

QString ProductSearchBar::text() const { return field_->text(); }

ProductViewToggle::ProductViewToggle(std::function<void(ProductViewType)> onChanged, QWidget* parent)
    : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    list_ = new ToggleButton(QStringLiteral("view_list"), trKey("products.viewList"), this);
    grid_ = new ToggleButton(QStringLiteral("grid_view"), trKey("products.viewGrid"), this);
    row->addWidget(list_);
    row->addWidget(grid_);
    connect(list_, &QAbstractButton::clicked, this, [this, onChanged] {
        setViewType(ProductViewType::list);
        if (onChanged) onChanged(ProductViewType::list);
    });
    connect(grid_, &QAbstractButton::clicked, this, [this, onChanged] {
        setViewType(ProductViewType::grid);
        if (onChanged) onChanged(ProductViewType::grid);
    });
    setViewType(ProductViewType::list);
    setFixedSize(sizeHint());
}

void ProductViewToggle::setViewType(ProductViewType type) {
    list_->setChecked(type == ProductViewType::list);
    grid_->setChecked(type == ProductViewType::grid);
}

void ProductViewToggle::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& c = AppTheme::colors();
    p.setPen(QPen(c.outlineVariant, 1));
    p.setBrush(c.surfaceContainerLow);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

ProductFilterBar::ProductFilterBar(std::shared_ptr<ProductCubit> products, std::shared_ptr<CategoryCubit> categories,
                                   std::shared_ptr<UnitCubit> units, QWidget* parent)
    : QWidget(parent), products_(std::move(products)) {
    label_ = new QWidget(this);
    auto* labelRow = new QHBoxLayout(label_);
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(5);
    labelRow->addWidget(new MaterialIconView(QStringLiteral("tune"), 15, &AppThemeColors::onSurfaceMuted, label_));
    auto* labelText = new AppLabel(trKey("products.filterLabel"),
                                   AppTextStyles::caption().withWeight(600).withLetterSpacing(0.8), label_);
    labelText->setColor(&AppThemeColors::onSurfaceMuted);
    labelRow->addWidget(labelText);

    search_ = new ProductSearchBar([this](const QString& text) { products_->searchProducts(text); }, this);
    category_ = new CategoryFilterDropdown(categories, products_, this);
    unit_ = new UnitFilterDropdown(units, products_, this);

    badge_ = new DecoratedBox(
        [](const DecoratedBox&) {
            BoxDecoration d;
            d.fill = ThemeColor(&AppThemeColors::primary, 0.12).resolve();
            QColor border = AppTheme::colors().primary;
            border.setAlpha(80);
            d.border = border;
            d.radii = CornerRadii::all(20);
            return d;
        },
        this);
    auto* badgeRow = new QHBoxLayout(badge_);
    badgeRow->setContentsMargins(10, 4, 10, 4);
    badgeRow->setSpacing(5);
    badgeRow->addWidget(new MaterialIconView(QStringLiteral("check_circle"), 12, &AppThemeColors::primary, badge_));
    badgeLabel_ = new AppLabel(QString(), AppTextStyles::caption().withWeight(600), badge_);
    badgeLabel_->setColor(&AppThemeColors::primary);
    badgeRow->addWidget(badgeLabel_);
    badgeRow->addSpacing(1);
    auto* clear = new AppIconButton(QStringLiteral("close"), 13, &AppThemeColors::primary, badge_);
    clear->setPadding(2);
    badgeRow->addWidget(clear);
    badgeClear_ = clear;
    connect(clear, &QAbstractButton::clicked, this, [this] { products_->clearFilters(); });
    badge_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    sort_ = new QToolButton(this);
    sort_->setToolTip(trKey("products.sort.tooltip"));
    sort_->setPopupMode(QToolButton::InstantPopup);
    sort_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sort_->setCursor(Qt::PointingHandCursor);
    sort_->setFixedHeight(36);
    auto* menu = new QMenu(sort_);
    for (ProductSortField field : kSortFields) {
        auto* action =
            menu->addAction(productSortFieldLabel(field), this, [this, field] { products_->changeSort(field); });
        action->setData(int(field));
    }
    sort_->setMenu(menu);

    toggle_ = new ProductViewToggle([this](ProductViewType type) { products_->changeViewType(type); }, this);

    // The wide row's own minimum must not keep the bar from narrowing into the wrapping
    // arrangement; the wrapping one needs only the search field's width.
    setMinimumWidth(search_->minimumWidth() + 8);

    connect(products_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    if (!std::holds_alternative<GetCategorySuccess>(categories->state())) categories->getCategories();
    if (!std::holds_alternative<GetUnitSuccess>(units->state())) units->getUnits();
    arrange(true);
    render();
}

QString ProductFilterBar::badgeText() const { return badgeLabel_->text(); }

void ProductFilterBar::render() {
    const auto* success = std::get_if<ProductSuccess>(&products_->state());
    const auto categoryId = success ? success->selectedCategoryId : std::nullopt;
    const auto unitId = success ? success->selectedUnitId : std::nullopt;
    const ProductSortField field = success ? success->sortField : ProductSortField::createdAt;
    const bool ascending = success ? success->sortAscending : false;
    category_->setSelectedCategoryId(categoryId);
    unit_->setSelectedUnitId(unitId);
    const bool active = categoryId.has_value() || unitId.has_value();
    if (active) {
        const QString name = success->selectedCategory ? success->selectedCategory.value_or(QString())
                                                       : success->selectedUnit.value_or(QString());
        badgeLabel_->setText(name);
    }
    badge_->setVisible(active);
    toggle_->setViewType(success ? success->viewType : ProductViewType::list);

    const auto& c = AppTheme::colors();
    sort_->setText(productSortFieldLabel(field));
    const QString look = QString::number(int(field)) + (ascending ? QLatin1Char('+') : QLatin1Char('-')) +
                         c.onSurfaceMuted.name(QColor::HexArgb) + c.primary.name(QColor::HexArgb) +
                         c.surfaceContainerLow.name(QColor::HexArgb) + c.outlineVariant.name(QColor::HexArgb);
    if (look == sortLook_) return;
    sortLook_ = look;
    sort_->setIcon(MaterialIcons::icon(QStringLiteral("sort"), c.onSurfaceMuted, 15));
    sort_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: 1px solid %2; border-radius: 10px; "
                                        "padding: 0 10px; } QToolButton::menu-indicator { image: none; width: 0; }")
                             .arg(c.surfaceContainerLow.name(), c.outlineVariant.name()));
    const auto actions = sort_->menu()->actions();
    for (QAction* action : actions) {
        const bool current = action->data().toInt() == int(field);
        action->setIcon(
            current ? MaterialIcons::icon(ascending ? QStringLiteral("arrow_upward") : QStringLiteral("arrow_downward"),
                                          c.primary, 14)
                    : QIcon());
    }
}

void ProductFilterBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool wide = event->size().width() >= wideWidth;
    if (wide != wide_ || !arranged_) arrange(wide);
}

void ProductFilterBar::arrange(bool wide) {
    wide_ = wide;
    arranged_ = true;
    delete layout();  // the widgets stay; only the arrangement goes
    QList<QWidget*> movable{search_, label_, category_, unit_, badge_};
    if (flowHost_) {
        for (QWidget* w : movable) w->setParent(this);
        delete flowHost_;
        flowHost_ = nullptr;
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 8, 4, 8);
    if (wide) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        row->addWidget(label_);
        row->addSpacing(14);
        row->addWidget(search_, 1);
        row->addSpacing(14);
        row->addWidget(category_);
        row->addSpacing(10);
        row->addWidget(unit_);
        row->addSpacing(12);
        row->addWidget(badge_);
        row->addSpacing(14);
        row->addWidget(toggle_);
        // Sorting must be reachable at every width, not only in the narrow arrangement.
        row->addSpacing(10);
        row->addWidget(sort_);
        outer->addLayout(row);
        for (QWidget* w : {static_cast<QWidget*>(search_), label_, static_cast<QWidget*>(category_),
                           static_cast<QWidget*>(unit_), static_cast<QWidget*>(toggle_), static_cast<QWidget*>(sort_)})
            w->show();
        render();
        return;
    }
    flowHost_ = new QWidget(this);
    auto* flow = new WrapLayout(flowHost_, 10, 10);
    flow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : movable) {
        w->setParent(flowHost_);
        flow->addWidget(w);
    }
    outer->addWidget(flowHost_);
    outer->addSpacing(12);
    auto* end = new QHBoxLayout;
    end->addStretch(1);
    end->addSpacing(10);
    end->addWidget(sort_);
    end->addSpacing(14);
    end->addWidget(toggle_);
    outer->addLayout(end);
    sort_->show();
    toggle_->show();
    search_->show();
    label_->show();
    category_->show();
    unit_->show();
    render();
}
