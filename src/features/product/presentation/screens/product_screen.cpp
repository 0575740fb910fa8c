#include "features/product/presentation/screens/product_screen.h"

#include "core/dependency_injection/service_locator.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/navigation/home_cubit.h"
#include "core/navigation/label_requests.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_icon_button.h"
#include "core/widgets/app_label.h"
#include "core/widgets/page_header.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/category/presentation/cubit/category_cubit.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/product/presentation/widgets/product_filter_bar.h"
#include "features/product/presentation/widgets/product_form_routes.h"
#include "features/product/presentation/widgets/product_list_view.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "features/unit/presentation/cubit/unit_cubit.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

ProductScreen::ProductScreen(std::shared_ptr<HomeCubit> home, QWidget* parent)
    : QWidget(parent), home_(std::move(home)) {
    auto& sl = serviceLocator();
    categories_ = std::make_shared<CategoryCubit>(sl.get<CategoryLocalDatasource>());
    units_ = std::make_shared<UnitCubit>(sl.get<UnitLocalDatasource>());
    products_ = std::make_shared<ProductCubit>(sl.get<ProductLocalDatasource>());
    products_->getProducts();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(0);
    auto* add = new PrimaryButton(
        trKey("products.addButton"), [this] { addProduct(); }, QStringLiteral("add"));
    selectionBox_ = new QWidget(this);
    auto* selectionRow = new QHBoxLayout(selectionBox_);
    selectionRow->setContentsMargins(0, 0, 0, 0);
    selectionRow->setSpacing(2);
    selectionCount_ = new AppLabel(QString(), AppTextStyles::body().withWeight(600), selectionBox_);
    selectionCount_->setColor(&AppThemeColors::primary);
    clearSelection_ = new AppIconButton(QStringLiteral("close"), 18, &AppThemeColors::onSurfaceVariant, selectionBox_);
    clearSelection_->setPadding(5);
    clearSelection_->setToolTip(trKey("products.selection.clear"));
    clearSelection_->setAccessibleName(trKey("products.selection.clear"));
    selectionRow->addWidget(selectionCount_, 0, Qt::AlignVCenter);
    selectionRow->addWidget(clearSelection_, 0, Qt::AlignVCenter);
    selectionBox_->hide();
    QList<QWidget*> actions{selectionBox_};
    if (LabelRequests::available()) {
        labels_ = new SecondaryButton(
            trKey("labels.openButton"), [this] { printLabels(); }, QStringLiteral("label"));
        actions << labels_;
    }
    actions << add;
    header_ = new PageHeader(trKey("products.pageTitle"), QString(), actions, nullptr, this);
    column->addWidget(header_);
    column->addSpacing(8);
    filterBar_ = new ProductFilterBar(products_, categories_, units_, this);
    column->addWidget(filterBar_);
    column->addSpacing(4);
    list_ = new ProductListView(products_, this);
    column->addWidget(list_, 1);
    connect(list_, &ProductListView::addProductRequested, this, [this] { addProduct(); });
    connect(list_, &ProductListView::selectionChanged, this, [this] { showSelection(); });
    connect(clearSelection_, &QAbstractButton::clicked, list_, &ProductListView::clearSelection);

    performPendingAction();
}

ProductScreen::~ProductScreen() {
    products_->close();
    categories_->close();
    units_->close();
}

void ProductScreen::showSelection() {
    const qsizetype chosen = list_->selection().size();
    if (chosen > 0) selectionCount_->setText(trPlural("products.selection.count", chosen));
    selectionBox_->setVisible(chosen > 0);
}

void ProductScreen::printLabels() {
    QList<LabelRequest> requests;
    for (const QString& id : list_->selectedIds()) requests << LabelRequest{id, 1};
    LabelRequests::open(this, std::move(requests));
}

void ProductScreen::performPendingAction() {
    if (!home_ || home_->state().action != PageAction::createProduct) return;
    // after the current frame, like a post-frame callback
    QTimer::singleShot(0, this, [this] { performCreateProduct(); });
}

QCoro::Task<> ProductScreen::performCreateProduct() {
    QPointer<ProductScreen> self(this);
    auto opened = openAddProductPage(this);
    // cleared at once, without waiting for the add page, so a later check finds nothing
    if (home_) home_->clearAction();
    const bool saved = co_await opened;
    if (!self || !saved) co_return;
    products_->getProducts();
}

QCoro::Task<> ProductScreen::addProduct() {
    QPointer<ProductScreen> self(this);
    auto opened = openAddProductPage(this);
    const bool saved = co_await opened;
    if (!self || !saved) co_return;
    products_->getProducts();
}
