#include "suppliers_fixture.h"

#include "core/localization/localization.h"
#include "features/suppliers/presentation/cubit/suppliers_cubit.h"
#include "support/test_env.h"

namespace {

using SupplierDatasource = SuppliersFixture;

TEST_F(SupplierDatasource, ListsNewestFirstAndRefusesWhatTheTableRefuses) {
    store(supplier("1", "Early", "01", "early@x.com", QDateTime(QDate(2025, 1, 1), QTime(9, 0))));
    store(supplier("2", "Later", "02", "later@x.com", QDateTime(QDate(2025, 1, 1), QTime(9, 0, 0, 1))));
    const auto list = TestEnv::wait(datasource->getSuppliers());
    ASSERT_TRUE(list.isSuccess());
    ASSERT_EQ(list.data().size(), 2);
    EXPECT_EQ(list.data()[0].companyName, "Later");

    const auto duplicate = TestEnv::wait(datasource->addSupplier(supplier("3", "Copy", "03", "early@x.com")));
    ASSERT_FALSE(duplicate.isSuccess());
    EXPECT_TRUE(duplicate.error().message.contains("UNIQUE")) << duplicate.error().message.toStdString();
    EXPECT_EQ(db.count("suppliers"), 2);

    // one bad row fails the whole read with the reader's text
    db.exec("INSERT INTO suppliers (id, company_name, phone, email, address, created_at) VALUES ('9', 'Bad', '09', "
            "'b@x.com', 'A', 'yesterday')");
    const auto broken = TestEnv::wait(datasource->getSuppliers());
    ASSERT_FALSE(broken.isSuccess());
    EXPECT_TRUE(broken.error().message.contains("created_at")) << broken.error().message.toStdString();
}

TEST_F(SupplierDatasource, ContactsTheTableLeavesOutReadAsEmptyAndAreWrittenBackAsNull) {
    db.exec(
        "INSERT INTO suppliers (id, company_name, phone, email, address) VALUES ('1', 'Phoneless', NULL, 'p@x.com', "
        "'A'), ('2', 'Mailless', '02', NULL, NULL)");
    const auto list = TestEnv::wait(datasource->getSuppliers());
    ASSERT_TRUE(list.isSuccess()) << list.error().message.toStdString();
    ASSERT_EQ(list.data().size(), 2);
    QStringList contacts;
    for (const SupplierModel& s : list.data()) contacts << s.phone + '|' + s.email + '|' + s.address;
    contacts.sort();
    EXPECT_EQ(contacts, (QStringList{"02||", "|p@x.com|A"}));

    // a second supplier without a phone or email is not refused by the unique columns
    ASSERT_TRUE(TestEnv::wait(datasource->addSupplier(supplier("3", "Bare", "", ""))).isSuccess());
    const SupplierModel edited = supplier("1", "Phoneless Ltd", "", "p@x.com");
    ASSERT_TRUE(TestEnv::wait(datasource->updateSupplier(edited)).isSuccess());
    EXPECT_EQ(db.scalar("SELECT count(*) FROM suppliers WHERE phone IS NULL"), "2");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM suppliers WHERE email IS NULL"), "2");
}

TEST_F(SupplierDatasource, UpdateKeepsCreationAndUnknownIdsChangeNothing) {
    const SupplierModel original = supplier("1", "Nile", "01", "n@x.com");
    store(original);
    const QDateTime later(QDate(2025, 4, 1), QTime(15, 30, 0, 120));
    const auto updated = TestEnv::wait(
        datasource->updateSupplier(original.copyWith("Nile Foods", "01", "n@x.com", "Cairo", std::nullopt, later)));
    ASSERT_TRUE(updated.isSuccess());
    EXPECT_EQ(updated.data(), 1);
    EXPECT_EQ(db.scalar("SELECT created_at FROM suppliers WHERE id = '1'"), "2025-03-05T09:07:03.250");
    EXPECT_EQ(db.scalar("SELECT updated_at FROM suppliers WHERE id = '1'"), "2025-04-01T15:30:00.120");
    EXPECT_EQ(db.scalar("SELECT company_name FROM suppliers WHERE id = '1'"), "Nile Foods");

    const auto none = TestEnv::wait(datasource->updateSupplier(supplier("404", "Ghost", "9", "g@x.com")));
    ASSERT_TRUE(none.isSuccess());
    EXPECT_EQ(none.data(), 0);
    const auto gone = TestEnv::wait(datasource->deleteSupplier(QStringLiteral("404")));
    ASSERT_TRUE(gone.isSuccess());
    EXPECT_EQ(gone.data(), 0);
}

class SuppliersHolder : public SuppliersFixture {
protected:
    void SetUp() override {
        store(supplier("1", "Blue River Trading", "0100", "a@b.com"));
        store(supplier("2", "Nile Foods", "0200", "nile@x.com", QDateTime(QDate(2025, 3, 6), QTime(9, 0))));
        cubit = SuppliersCubit::create();
        ASSERT_TRUE(TestEnv::waitUntil([&] { return cubit->state().status == SuppliersStatus::success; }));
    }
    void TearDown() override { cubit->close(); }

    bool add(const SupplierModel& s) { return TestEnv::wait(cubit->addSupplier(s)); }
    bool update(const SupplierModel& s) { return TestEnv::wait(cubit->updateSupplier(s)); }
    bool remove(const QString& id) { return TestEnv::wait(cubit->deleteSupplier(id)); }
    QStringList names(const QList<SupplierModel>& list) {
        QStringList out;
        for (const auto& s : list) out << s.companyName;
        return out;
    }

    std::shared_ptr<SuppliersCubit> cubit;
};

TEST_F(SuppliersHolder, DuplicatesAreRefusedWithoutTouchingTheDatabase) {
    cubit->openAddForm();
    EXPECT_FALSE(add(supplier("3", "Copy", "0300", " A@B.com ")));
    EXPECT_EQ(cubit->state().errorMessage, trKey("suppliers.duplicateEmail"));
    EXPECT_EQ(db.count("suppliers"), 2);
    EXPECT_TRUE(cubit->state().isFormOpen);

    EXPECT_FALSE(add(supplier("3", "Copy", " 0200 ", "new@x.com")));
    EXPECT_EQ(cubit->state().errorMessage, trKey("suppliers.duplicatePhone"));
    EXPECT_EQ(db.count("suppliers"), 2);

    // the supplier's own e-mail and phone are no duplicate; another's phone is
    const SupplierModel own = cubit->state().suppliers.back();
    EXPECT_TRUE(update(
        own.copyWith("Blue River", own.phone, own.email, own.address, std::nullopt, QDateTime::currentDateTime())));
    EXPECT_FALSE(update(own.copyWith(own.companyName, QStringLiteral("0200"), own.email, own.address, std::nullopt,
                                     QDateTime::currentDateTime())));
    EXPECT_EQ(cubit->state().errorMessage, trKey("suppliers.duplicatePhone"));
    EXPECT_EQ(db.scalar("SELECT phone FROM suppliers WHERE id = '1'"), "0100");

    // no phone or e-mail is nobody's duplicate
    db.exec("INSERT INTO suppliers (id, company_name, phone, email) VALUES ('4', 'Bare', NULL, NULL)");
    cubit->loadSuppliers();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cubit->state().suppliers.size() == 3; }));
    EXPECT_TRUE(add(supplier("5", "Walk-in", "", "walkin@x.com")));
    EXPECT_TRUE(add(supplier("6", "Cash", "0600", "")));
    EXPECT_EQ(db.count("suppliers"), 5);
}

TEST_F(SuppliersHolder, WritesKeepTheListsAndTheSearchInStep) {
    cubit->search(QStringLiteral("RIVER "));
    EXPECT_EQ(cubit->state().searchQuery, "RIVER ");
    EXPECT_EQ(names(cubit->state().filteredSuppliers), QStringList{"Blue River Trading"});

    cubit->openAddForm();
    EXPECT_TRUE(add(supplier("3", "Red River Co", "0300", "red@x.com")));
    EXPECT_FALSE(cubit->state().isFormOpen);
    EXPECT_EQ(names(cubit->state().suppliers).first(), "Red River Co");
    EXPECT_EQ(names(cubit->state().filteredSuppliers), (QStringList{"Red River Co", "Blue River Trading"}));

    SupplierModel blue = cubit->state().suppliers.last();
    cubit->selectSupplier(blue);
    cubit->openEditForm(blue);
    const SupplierModel edited = blue.copyWith("Blue River Traders", blue.phone, blue.email, blue.address, std::nullopt,
                                               QDateTime::currentDateTime());
    EXPECT_TRUE(update(edited));
    EXPECT_FALSE(cubit->state().isFormOpen);
    EXPECT_EQ(cubit->state().selectedSupplier->companyName, "Blue River Traders");
    EXPECT_EQ(names(cubit->state().suppliers).last(), "Blue River Traders");
    EXPECT_EQ(names(cubit->state().filteredSuppliers), (QStringList{"Red River Co", "Blue River Traders"}));

    EXPECT_TRUE(remove(QStringLiteral("2")));
    EXPECT_EQ(cubit->state().selectedSupplier->id, "1");  // another was deleted: the selection stays
    EXPECT_EQ(names(cubit->state().filteredSuppliers), (QStringList{"Red River Co", "Blue River Traders"}));
    EXPECT_TRUE(remove(QStringLiteral("1")));
    EXPECT_FALSE(cubit->state().selectedSupplier.has_value());

    cubit->search(QStringLiteral("   "));
    EXPECT_EQ(cubit->state().filteredSuppliers.size(), cubit->state().suppliers.size());
    cubit->search(QStringLiteral("0300"));
    EXPECT_EQ(cubit->state().filteredSuppliers.size(), 1);
    cubit->clearSearch();
    EXPECT_EQ(cubit->state().searchQuery, "");
}

TEST_F(SuppliersHolder, ASupplierUsedByAReceiptStays) {
    addReceiptFor("1");
    EXPECT_FALSE(remove(QStringLiteral("1")));
    ASSERT_TRUE(cubit->state().errorMessage.has_value());
    EXPECT_TRUE(cubit->state().errorMessage->contains("FOREIGN KEY")) << cubit->state().errorMessage->toStdString();
    EXPECT_EQ(db.count("suppliers"), 2);
    EXPECT_EQ(cubit->state().suppliers.size(), 2);
    EXPECT_EQ(cubit->state().filteredSuppliers.size(), 2);
}

TEST_F(SuppliersHolder, ADatabaseRefusalKeepsTheFormOpenWithItsText) {
    // a row the holder does not know about holds the e-mail
    db.exec(
        "INSERT INTO suppliers (id, company_name, phone, email, address) VALUES ('x', 'X', '0999', 'x@x.com', 'A')");
    cubit->openAddForm();
    EXPECT_FALSE(add(supplier("3", "New", "0300", "x@x.com")));
    ASSERT_TRUE(cubit->state().errorMessage.has_value());
    EXPECT_TRUE(cubit->state().errorMessage->contains("UNIQUE"));
    EXPECT_TRUE(cubit->state().isFormOpen);
    EXPECT_EQ(cubit->state().suppliers.size(), 2);

    TestEnv::wait(cubit->loadSuppliers());
    EXPECT_FALSE(cubit->state().errorMessage.has_value());
    EXPECT_EQ(cubit->state().suppliers.size(), 3);
}

TEST_F(SuppliersHolder, EqualStatesAreNotPublishedAgain) {
    int published = 0;
    QObject::connect(cubit.get(), &CubitBase::stateChanged, [&] { ++published; });
    cubit->closeForm();
    cubit->clearSelection();
    cubit->search(QString());
    EXPECT_EQ(published, 0);
    const SupplierModel first = cubit->state().suppliers.first();
    cubit->selectSupplier(first);
    cubit->selectSupplier(first);
    EXPECT_EQ(published, 1);
}

}  // namespace
