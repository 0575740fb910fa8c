#include "products_page_fixture.h"
#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/admin_auth/admin_password_sync_service.h"
#include "core/widgets/app_input_field.h"
#include <QApplication>
#include <QTest>

#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/navigation/home_cubit.h"
#include "core/state/admin_session_unlock_notifier.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/thumbnail_view.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/characteristics/data/repositories/characteristics_repository_impl.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/product/presentation/cubit/product_cubit.h"
#include "features/product/presentation/screens/product_screen.h"
#include "features/product/presentation/widgets/product_card.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"
#include "features/product/presentation/widgets/product_list_view.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "support/test_env.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QVBoxLayout>

ProductsPageFixture::ProductsPageFixture() {
    auto& sl = serviceLocator();
    sl.reset();
    ProductCharacteristicChips::resetCategoryCache();
    sl.registerInstance<ProductLocalDatasource>(datasource);
    sl.registerInstance<CategoryLocalDatasource>(std::make_shared<CategoryLocalDatasource>(db.shared()));
    sl.registerInstance<UnitLocalDatasource>(std::make_shared<UnitLocalDatasource>(db.shared()));
    auto characteristics = std::make_shared<CharacteristicsRepositoryImpl>(
        std::make_shared<CharacteristicsLocalDatasourceImpl>(db.shared()));
    sl.registerInstance<CharacteristicsRepository>(characteristics);
    sl.registerInstance<SaveProductWithCharacteristicsUseCase>(
        std::make_shared<SaveProductWithCharacteristicsUseCase>(datasource, characteristics));
    adminLock.install();
}

bool ProductsPageFixture::answerAdminPassword(bool give) { return TestAdminLock::answer(give); }

ProductsPageFixture::~ProductsPageFixture() {
    window.reset();
    TestEnv::flushEvents();
    ProductCharacteristicChips::resetCategoryCache();
    serviceLocator().reset();
}

void ProductsPageFixture::seedProducts(int n) {
    for (int i = 1; i <= n; ++i) {
        const std::string num = (i < 10 ? "0" : "") + std::to_string(i);
        const std::string minute = (i < 10 ? "0" : "") + std::to_string(i);
        insertProduct("p" + num, "P" + num, "SKU-" + num, i % 2 ? 1 : 2, 1, i, 2,
                      "2025-01-01 10:" + minute + ":00.000");
    }
}

void ProductsPageFixture::givePictures(int n, QSize size, const QString& suffix,
                                       const std::function<QColor(int)>& colour) {
    for (int i = 1; i <= n; ++i) {
        const QColor fill = colour(i);
        if (!fill.isValid()) continue;
        QImage camera(size, QImage::Format_RGB32);
        camera.fill(fill);
        const QString id = QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString path = QDir(db.folder()).filePath(id + QLatin1Char('.') + suffix);
        ASSERT_TRUE(camera.save(path));
        db.exec("UPDATE products SET image_url = '" + path.toStdString() + "' WHERE id = '" + id.toStdString() + "'");
    }
}

QList<ThumbnailView*> ProductsPageFixture::picturesInSight() const {
    QList<ThumbnailView*> shown;
    for (ThumbnailView* v : list()->findChildren<ThumbnailView*>())
        if (v->isVisible() && !v->visibleRegion().isEmpty()) shown << v;
    return shown;
}

ProductScreen* ProductsPageFixture::openPage(QSize size, std::shared_ptr<HomeCubit> home) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen = new ProductScreen(std::move(home), window.get());
    layout->addWidget(screen);
    window->resize(size);
    window->show();
    TestEnv::waitUntil([this] {
        const auto shown = list()->shown();
        return shown != ProductListView::Shown::loading &&
               !std::holds_alternative<ProductLoading>(screen->productCubit()->state()) &&
               !std::holds_alternative<ProductInitial>(screen->productCubit()->state()) && list()->showsCurrentState();
    });
    TestEnv::flushEvents();
    return screen;
}

ProductListView* ProductsPageFixture::list() const { return screen->list(); }

void ProductsPageFixture::waitForCards() const {
    TestEnv::waitUntil([this] { return list()->showsCurrentState(); });
}

QStringList ProductsPageFixture::rowNames() const {
    waitForCards();
    QStringList names;
    for (const ProductCard* row : list()->rows()) names << row->product().name;
    return names;
}

bool ProductsPageFixture::confirmOpenDialog() {
    AppConfirmDialog* dialog = nullptr;
    TestEnv::waitUntil([&] {
        dialog = window->findChild<AppConfirmDialog*>();
        return dialog && dialog->isVisible();
    });
    if (!dialog) return false;
    dialog->confirmButton()->click();
    TestEnv::flushEvents();
    return true;
}

QString ProductsPageFixture::snackText() const {
    QWidget* current = AppSnackBar::current(window.get());
    if (!current) return {};
    const auto labels = current->findChildren<AppLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}
