#include "library_fixture.h"

#include "core/dependency_injection/service_locator.h"
#include "features/category/data/datasources/category_local_datasource.h"
#include "features/characteristics/presentation/screens/characteristics_library_screen.h"

#include <QVBoxLayout>

using namespace characteristics;

LibraryFixture::LibraryFixture()
    : repository(std::make_shared<CharacteristicsRepositoryImpl>(
          std::make_shared<CharacteristicsLocalDatasourceImpl>(db.shared()))) {
    auto& sl = serviceLocator();
    sl.reset();
    sl.registerInstance<CategoryLocalDatasource>(std::make_shared<CategoryLocalDatasource>(db.shared()));
    sl.registerInstance<CharacteristicsRepository>(repository);
}

LibraryFixture::~LibraryFixture() {
    window.reset();
    TestEnv::flushEvents();
    serviceLocator().reset();
}

void LibraryFixture::addCharacteristic(const std::string& id, const std::string& name, const std::string& type,
                                       int active, const std::string& key) {
    db.exec("INSERT INTO characteristics (id, name, internal_key, data_type, is_active, created_at, updated_at) "
            "VALUES ('" +
            id + "', '" + name + "', '" + (key.empty() ? "KEY_" + id : key) + "', '" + type + "', " +
            std::to_string(active) + ", '2025-01-01T00:00:00.000', '2025-01-01T00:00:00.000')");
}

void LibraryFixture::addCategory(int id, const std::string& name) {
    db.exec("INSERT INTO categories (id, name) VALUES (" + std::to_string(id) + ", '" + name + "')");
}

void LibraryFixture::link(int category, const std::string& characteristic) {
    db.exec("INSERT INTO category_characteristics (category_id, characteristic_id, display_order, is_required, "
            "pos_visible, is_hidden) VALUES (" +
            std::to_string(category) + ", '" + characteristic + "', 0, 0, 1, 0)");
}

void LibraryFixture::addOption(const std::string& id, const std::string& characteristic, const std::string& value,
                               int order) {
    db.exec("INSERT INTO characteristic_options (id, characteristic_id, value, display_order, is_active) VALUES ('" +
            id + "', '" + characteristic + "', '" + value + "', " + std::to_string(order) + ", 1)");
}

void LibraryFixture::seedFields(int n) {
    for (int i = 1; i <= n; ++i) {
        const std::string num = (i < 10 ? "0" : "") + std::to_string(i);
        addCharacteristic("17000000000" + num, "Field " + num);
    }
}

std::shared_ptr<CharacteristicsCubit> LibraryFixture::makeCubit() {
    return std::make_shared<CharacteristicsCubit>(repository);
}

void LibraryFixture::waitLoaded(const CharacteristicsCubit& cubit) {
    TestEnv::waitUntil([&] {
        const auto status = cubit.state().status;
        return status != CharacteristicsStatus::initial && status != CharacteristicsStatus::loading;
    });
    TestEnv::flushEvents();
}

CharacteristicsLibraryScreen* LibraryFixture::openScreen(QSize size) {
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    screen = new CharacteristicsLibraryScreen(makeCubit(), window.get());
    layout->addWidget(screen);
    window->resize(size);
    window->show();
    waitLoaded(*screen->cubit());
    TestEnv::flushEvents();
    return screen;
}
