#include "product_form_fixture.h"

#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/storage/app_paths_service.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/characteristics/data/datasources/characteristics_local_datasource_impl.h"
#include "features/characteristics/data/repositories/characteristics_repository_impl.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"
#include "features/unit/data/datasources/unit_local_datasource.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QVBoxLayout>

ProductFormFixture::ProductFormFixture() {
    auto& sl = serviceLocator();
    sl.reset();
    auto paths = std::make_shared<AppPathsService>();
    paths->init();
    sl.registerInstance<AppPathsService>(paths);
    sl.registerInstance<DatabaseService>(db.shared());
    auto categories = std::make_shared<CategoryLocalDatasource>(db.shared());
    auto units = std::make_shared<UnitLocalDatasource>(db.shared());
    std::shared_ptr<CharacteristicsRepository> characteristics = std::make_shared<CharacteristicsRepositoryImpl>(
        std::make_shared<CharacteristicsLocalDatasourceImpl>(db.shared()));
    sl.registerInstance<CategoryLocalDatasource>(categories);
    sl.registerInstance<UnitLocalDatasource>(units);
    sl.registerInstance<ProductLocalDatasource>(datasource);
    sl.registerInstance<SaveProductWithCharacteristicsUseCase>(
        std::make_shared<SaveProductWithCharacteristicsUseCase>(datasource, characteristics));

    window_ = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(window_.get());
    layout->addWidget(stack_);
    window_->resize(1280, 720);
    root_ = new QWidget();
    rootNavigatorKey().attach(stack_);
    rootNavigatorKey().replaceAll(root_);
    window_->show();
}

ProductFormFixture::~ProductFormFixture() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
    rootNavigatorKey().replaceAll(new QWidget());
    QCoreApplication::processEvents();
    window_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    serviceLocator().reset();
}

AppConfirmDialog* ProductFormFixture::openConfirmDialog() const {
    for (auto* dialog : window_->findChildren<AppConfirmDialog*>())
        if (dialog->isVisible()) return dialog;
    return nullptr;
}

QString ProductFormFixture::writePng(const QString& name) const {
    QImage image(64, 48, QImage::Format_ARGB32);
    image.fill(QColor(0x33, 0x66, 0xcc));
    const QString path = QDir(db.folder()).filePath(name);
    image.save(path, "PNG");
    return path;
}

QString ProductFormFixture::imagesDir() const { return serviceLocator().get<AppPathsService>()->imagesDir(); }
