#include "features/unit/data/datasources/unit_local_datasource.h"
#include "features/unit/presentation/cubit/unit_cubit.h"
#include "support/test_database.h"
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class UnitTest : public ::testing::Test {
protected:
    TestDatabase db;
    std::shared_ptr<UnitLocalDatasource> datasource = std::make_shared<UnitLocalDatasource>(db.shared());

    qint64 add(const QString& name, const QString& symbol) {
        return TestEnv::wait(datasource->addUnit(name, symbol)).data();
    }
    void addProducts(qint64 unitId, int count) {
        db.exec("INSERT OR IGNORE INTO categories (id, name) VALUES (1, 'General')");
        for (int i = 0; i < count; ++i)
            db.exec("INSERT INTO products (id, name, category_id, unit_id, cost_price, selling_price) VALUES ('p" +
                    std::to_string(i) + "', 'P', 1, " + std::to_string(unitId) + ", 1, 2)");
    }
};

class Recorder {
public:
    explicit Recorder(UnitCubit& cubit) : cubit_(cubit) {
        QObject::connect(&cubit, &CubitBase::stateChanged, [this] { states.push_back(cubit_.state()); });
    }
    std::vector<std::string> names() const {
        static const char* const kNames[] = {"Initial", "Loading",       "Success",
                                             "Failure", "UpdateSuccess", "DeleteSuccess"};
        std::vector<std::string> result;
        for (const auto& s : states) result.emplace_back(kNames[s.index()]);
        return result;
    }
    std::vector<UnitState> states;

private:
    UnitCubit& cubit_;
};

}  // namespace

TEST_F(UnitTest, SymbolsAreStoredTrimmedAndAMissingOneAsEmptyText) {
    const qint64 kilo = add("Kilogram", "  kg ");
    const qint64 box = add("Box", "   ");
    EXPECT_EQ(db.scalar("SELECT '[' || symbol || ']' FROM units WHERE id = " + std::to_string(kilo)), "[kg]");
    EXPECT_EQ(db.scalar("SELECT '[' || symbol || ']' FROM units WHERE id = " + std::to_string(box)), "[]");

    ASSERT_TRUE(TestEnv::wait(datasource->updateUnit(box, "Box", " bx ")).isSuccess());
    EXPECT_EQ(db.scalar("SELECT '[' || symbol || ']' FROM units WHERE id = " + std::to_string(box)), "[bx]");
    ASSERT_TRUE(TestEnv::wait(datasource->updateUnit(kilo, "Kilogram", "")).isSuccess());
    EXPECT_EQ(db.scalar("SELECT quote(symbol) FROM units WHERE id = " + std::to_string(kilo)), "''");

    const auto units = TestEnv::wait(datasource->getUnits());
    ASSERT_TRUE(units.isSuccess());
    ASSERT_EQ(units.data().size(), 2);
    EXPECT_EQ(units.data()[1].name, "Box");
    EXPECT_EQ(units.data()[1].symbol, "bx");
    EXPECT_EQ(units.data()[0].toJson().dump(),
              "{\"id\":" + std::to_string(kilo) + ",\"name\":\"Kilogram\",\"symbol\":\"\"}");
}

TEST_F(UnitTest, DataAccessFailuresCarryTheirMessages) {
    const qint64 piece = add("Piece", "pc");
    addProducts(piece, 4);
    struct Case {
        const char* what;
        ApiResult<int> result;
        QString message;
    };
    const Case cases[] = {
        {"edit missing", TestEnv::wait(datasource->updateUnit(999, "X", "x")), "Unit not found"},
        {"delete missing", TestEnv::wait(datasource->deleteUnit(999)), "Unit not found"},
        {"delete used", TestEnv::wait(datasource->deleteUnit(piece)),
         QString::fromUtf8("Cannot delete \u2014 4 product(s) use this unit.")},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(c.result.isFailure()) << c.what;
        EXPECT_EQ(c.result.error().message, c.message) << c.what;
    }
    EXPECT_EQ(db.count("units"), 1);

    db.exec("ALTER TABLE units RENAME TO units_gone");
    const auto failed = TestEnv::wait(datasource->getUnits());
    ASSERT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.error().message, "could not find Units");
}

TEST_F(UnitTest, NameCheckTrimsTheGivenNameAndComparesExactly) {
    const qint64 piece = add("Piece", "pc");
    struct Case {
        const char* name;
        std::optional<qint64> excludeId;
        bool taken;
    };
    const Case cases[] = {
        {"Piece", {}, true}, {" Piece  ", {}, true}, {"piece", {}, false}, {"", {}, false}, {"Piece", piece, false}};
    for (const auto& c : cases)
        EXPECT_EQ(TestEnv::wait(datasource->isUnitNameTaken(c.name, c.excludeId)), c.taken) << c.name;
}

TEST_F(UnitTest, CubitEmitsItsStatesForEachOperation) {
    const qint64 piece = add("Piece", "pc");
    addProducts(piece, 4);
    UnitCubit cubit(datasource);
    Recorder recorder(cubit);

    TestEnv::wait(cubit.addUnit("Box", ""));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"Loading", "Success"}));
    ASSERT_EQ(std::get<GetUnitSuccess>(cubit.state()).units.size(), 2);
    const qint64 box = std::get<GetUnitSuccess>(cubit.state()).units[1].id;

    recorder.states.clear();
    TestEnv::wait(cubit.addUnit("Piece", "p"));
    ASSERT_EQ(recorder.names(), (std::vector<std::string>{"Failure"}));
    EXPECT_EQ(std::get<UnitFailure>(cubit.state()).message, "A unit named \"Piece\" already exists");

    recorder.states.clear();
    TestEnv::wait(cubit.editUnit(box, "Box", " bx "));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"UpdateSuccess", "Loading", "Success"}));
    EXPECT_EQ(std::get<GetUnitSuccess>(cubit.state()).units[1].symbol, "bx");

    recorder.states.clear();
    TestEnv::wait(cubit.deleteUnit(piece));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"Failure", "Loading", "Success"}));

    recorder.states.clear();
    TestEnv::wait(cubit.deleteUnit(box));
    EXPECT_EQ(recorder.names(), (std::vector<std::string>{"DeleteSuccess", "Loading", "Success"}));
    EXPECT_EQ(std::get<GetUnitSuccess>(cubit.state()).units.size(), 1);
}
