#include "features/category/data/datasources/category_local_datasource.h"
#include "features/category/presentation/cubit/category_cubit.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <QFuture>
#include <QRegularExpression>
#include <QSemaphore>

#include <SQLiteCpp/Database.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CategoryTest : public ::testing::Test {
protected:
    TestDatabase db;
    std::shared_ptr<CategoryLocalDatasource> datasource = std::make_shared<CategoryLocalDatasource>(db.shared());

    qint64 add(const QString& name) { return TestEnv::wait(datasource->addCategory(name)).data(); }
    void addProducts(qint64 categoryId, int count) {
        db.exec("INSERT OR IGNORE INTO units (id, name, symbol) VALUES (1, 'Piece', 'pc')");
        for (int i = 0; i < count; ++i)
            db.exec("INSERT INTO products (id, name, sku, category_id, unit_id, cost_price, selling_price) VALUES ('p" +
                    std::to_string(categoryId) + "-" + std::to_string(i) + "', 'P', NULL, " +
                    std::to_string(categoryId) + ", 1, 1, 2)");
    }
};

// The names of the states a cubit emits, in order.
class Recorder {
public:
    explicit Recorder(CategoryCubit& cubit) : cubit_(cubit) {
        QObject::connect(&cubit, &CubitBase::stateChanged, [this] { states.push_back(cubit_.state()); });
    }
    std::vector<std::string> names() const {
        static const char* const kNames[] = {"Initial", "Loading",       "Success",
                                             "Failure", "UpdateSuccess", "DeleteSuccess"};
        std::vector<std::string> result;
        for (const auto& s : states) result.emplace_back(kNames[s.index()]);
        return result;
    }
    std::vector<CategoryState> states;

private:
    CategoryCubit& cubit_;
};

QStringList namesOf(const CategoryState& state) {
    QStringList names;
    for (const auto& c : std::get<GetCategorySuccess>(state).categories) names << c.name;
    return names;
}

}  // namespace

TEST_F(CategoryTest, ListsInTableOrderWithTheDatabaseCreationTime) {
    auto empty = TestEnv::wait(datasource->getCategories());
    ASSERT_TRUE(empty.isSuccess());
    EXPECT_TRUE(empty.data().isEmpty());

    const qint64 shoes = add("Shoes");
    add("Bags");
    const auto listed = TestEnv::wait(datasource->getCategories());
    ASSERT_TRUE(listed.isSuccess());
    ASSERT_EQ(listed.data().size(), 2);
    EXPECT_EQ(listed.data()[0].id, shoes);
    EXPECT_EQ(listed.data()[1].name, "Bags");
    ASSERT_TRUE(listed.data()[0].createdAt.has_value());
    EXPECT_TRUE(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$")
                    .match(*listed.data()[0].createdAt)
                    .hasMatch());
    EXPECT_EQ(listed.data()[0].toJson().dump(), "{\"id\":" + std::to_string(shoes) +
                                                    ",\"name\":\"Shoes\",\"created_at\":\"" +
                                                    listed.data()[0].createdAt->toStdString() + "\"}");

    db.exec("DROP TABLE category_characteristics; DROP TABLE categories");
    const auto failed = TestEnv::wait(datasource->getCategories());
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.error().message, "could not find categories");
    EXPECT_FALSE(failed.error().retryable);
}

TEST_F(CategoryTest, NameCheckTrimsTheGivenNameAndComparesExactly) {
    const qint64 shoes = add("Shoes");
    const qint64 padded = add(" Bags ");
    struct Case {
        const char* name;
        std::optional<qint64> excludeId;
        bool taken;
    };
    const Case cases[] = {
        {"Shoes", {}, true}, {"  Shoes ", {}, true},  {"shoes", {}, false},    {"Bags", {}, false},
        {"   ", {}, false},  {"Shoes", shoes, false}, {"Shoes", padded, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestEnv::wait(datasource->isCategoryNameTaken(c.name, c.excludeId)), c.taken) << c.name;
}

TEST_F(CategoryTest, UpdateAndDeleteReportMissingRowsAndCategoriesInUse) {
    const qint64 shoes = add("Shoes");
    const qint64 bags = add("Bags");
    addProducts(shoes, 2);

    struct Case {
        const char* what;
        ApiResult<int> result;
        QString message;
    };
    const Case cases[] = {
        {"rename missing", TestEnv::wait(datasource->updateCategory(999, "X")), "Category not found"},
        {"delete missing", TestEnv::wait(datasource->deleteCategory(999)), "Category not found"},
        {"delete used", TestEnv::wait(datasource->deleteCategory(shoes)),
         QString::fromUtf8("Cannot delete \u2014 2 product(s) use this category.")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.result.isFailure()) << c.what;
        EXPECT_EQ(c.result.error().message, c.message) << c.what;
    }
    EXPECT_EQ(db.count("categories"), 2);

    const auto renamed = TestEnv::wait(datasource->updateCategory(bags, "Handbags"));
    ASSERT_TRUE(renamed.isSuccess());
    EXPECT_EQ(renamed.data(), 1);
    const auto deleted = TestEnv::wait(datasource->deleteCategory(bags));
    ASSERT_TRUE(deleted.isSuccess());
    EXPECT_EQ(deleted.data(), 1);
    EXPECT_EQ(db.scalar("SELECT GROUP_CONCAT(name) FROM categories"), "Shoes");
}

TEST_F(CategoryTest, CubitEmitsItsStatesForEachOperation) {
    const qint64 shoes = add("Shoes");
    addProducts(shoes, 2);
    CategoryCubit cubit(datasource);
    Recorder recorder(cubit);

    TestEnv::wait(cubit.getCategories());
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"Loading", "Success"}));

    recorder.states.clear();
    TestEnv::wait(cubit.addCategory("Bags"));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"Loading", "Success"}));
    EXPECT_EQ(namesOf(cubit.state()), QStringList({"Shoes", "Bags"}));

    recorder.states.clear();
    TestEnv::wait(cubit.addCategory("Shoes"));
    ASSERT_EQ(recorder.names(), (std::vector<std::string>{"Failure"}));
    EXPECT_EQ(std::get<CategoryFailure>(cubit.state()).message, "A category named \"Shoes\" already exists");

    recorder.states.clear();
    TestEnv::wait(cubit.addCategory("shoes"));  // another letter case is another name
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"Loading", "Success"}));

    recorder.states.clear();
    TestEnv::wait(cubit.editCategory(shoes, "Shoes"));  // its own name is not taken
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"UpdateSuccess", "Loading", "Success"}));

    recorder.states.clear();
    TestEnv::wait(cubit.editCategory(shoes, "Bags"));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"Failure"}));

    recorder.states.clear();
    TestEnv::wait(cubit.deleteCategory(shoes));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"Failure", "Loading", "Success"}));
    EXPECT_EQ(std::get<CategoryFailure>(recorder.states[0]).message,
              QString::fromUtf8("Cannot delete \u2014 2 product(s) use this category."));

    recorder.states.clear();
    const qint64 bags = std::get<GetCategorySuccess>(cubit.state()).categories[1].id;
    TestEnv::wait(cubit.deleteCategory(bags));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"DeleteSuccess", "Loading", "Success"}));
    EXPECT_EQ(namesOf(cubit.state()), QStringList({"Shoes", "shoes"}));
}

TEST_F(CategoryTest, CubitClosedDuringALoadEmitsNothingMore) {
    // Held, so the answer cannot come before the close.
    QSemaphore gate;
    QFuture<void> busy = db.service().run([&gate](SQLite::Database&) { gate.acquire(); });
    auto* cubit = new CategoryCubit(datasource);
    Recorder recorder(*cubit);
    auto load = cubit->getCategories();
    cubit->close();
    delete cubit;
    gate.release();
    TestEnv::wait(busy);
    TestEnv::wait(std::move(load));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"Loading"}));
}

TEST_F(CategoryTest, CubitShowsADatabaseErrorOfTheNameCheck) {
    CategoryCubit cubit(datasource);
    db.exec("DROP TABLE category_characteristics; DROP TABLE products; DROP TABLE categories");
    TestEnv::wait(cubit.addCategory("Shoes"));
    ASSERT_TRUE(std::holds_alternative<CategoryFailure>(cubit.state()));
    EXPECT_TRUE(std::get<CategoryFailure>(cubit.state()).message.contains("no such table"));
}
