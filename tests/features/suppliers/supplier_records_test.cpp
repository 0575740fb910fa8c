#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "features/product/domain/entities/supplier_ref.h"
#include "features/suppliers/data/models/supplier_model.h"
#include "features/suppliers/presentation/dialogs/supplier_form_dialog.h"
#include "features/suppliers/presentation/widgets/suppliers_list_section.h"
#include "features/suppliers/presentation/widgets/suppliers_statistics_section.h"

#include <gtest/gtest.h>

namespace {

SupplierModel sample() {
    SupplierModel s;
    s.id = QStringLiteral("1741165623250");
    s.companyName = QStringLiteral("Blue River Trading");
    s.phone = QStringLiteral("0100");
    s.email = QStringLiteral("a@b.com");
    s.address = QStringLiteral("Port Said");
    s.note = QStringLiteral("Fridays only");
    s.createdAt = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 3, 250));
    s.updatedAt = QDateTime(QDate(2024, 3, 6), QTime(10, 0, 0, 5));
    return s;
}

TEST(SupplierRecords, JsonRoundTripKeepsKeyOrderAndLocalIsoTimes) {
    const SupplierModel s = sample();
    const auto json = s.toJson();
    std::vector<std::string> keys;
    for (const auto& item : json.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "company_name", "phone", "email", "address", "note", "created_at",
                                              "updated_at"}));
    EXPECT_EQ(json["created_at"], "2024-03-05T09:07:03.250");
    EXPECT_EQ(json["updated_at"], "2024-03-06T10:00:00.005");

    QVariantMap row;
    for (const auto& item : json.items())
        row.insert(
            QString::fromStdString(item.key()),
            item.value().is_null() ? QVariant() : QVariant(QString::fromStdString(item.value().get<std::string>())));
    const SupplierModel back = SupplierModel::fromJson(row);
    EXPECT_TRUE(back.sameValues(s));

    row.remove(QStringLiteral("note"));
    EXPECT_FALSE(SupplierModel::fromJson(row).note.has_value());
    for (const char* key : {"phone", "email", "address"}) {
        QVariantMap without = row;
        without.insert(QString::fromLatin1(key), QVariant());
        const SupplierModel read = SupplierModel::fromJson(without);
        EXPECT_TRUE(read.toJson()[key].is_null()) << key;
    }
    EXPECT_EQ(SupplierModel::fromJson(row).phone, "0100");
    row.insert(QStringLiteral("company_name"), QVariant());
    EXPECT_THROW(SupplierModel::fromJson(row), std::runtime_error);
}

TEST(SupplierRecords, CopyWithKeepsIdCreationAndANoteNotGiven) {
    const SupplierModel s = sample();
    const QDateTime later(QDate(2025, 1, 1), QTime(8, 0));
    const SupplierModel kept = s.copyWith("N", "P", "E", "A", std::nullopt, later);
    EXPECT_EQ(kept.note, s.note);
    EXPECT_EQ(kept.id, s.id);
    EXPECT_EQ(kept.createdAt, s.createdAt);
    EXPECT_EQ(kept.updatedAt, later);
    EXPECT_EQ(kept.companyName, "N");
    EXPECT_EQ(s.copyWith("N", "P", "E", "A", QStringLiteral("new"), later).note, "new");
}

TEST(SupplierRecords, EqualByIdOnlyAndReferenceFromRecord) {
    SupplierModel a = sample();
    SupplierModel b = sample();
    b.companyName = QStringLiteral("Other");
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.sameValues(b));
    const SupplierRef ref = SupplierRef::fromSupplierModel(a);
    EXPECT_EQ(ref.id, a.id);
    EXPECT_EQ(ref.companyName, a.companyName);
}

TEST(SupplierAvatar, InitialsAndColoursFromTheName) {
    const struct {
        const char* name;
        const char* initials;
    } cases[] = {{"blue river trading", "BR"}, {"Acme", "A"}, {"", ""}, {" leading", "L"}, {"a  b", "A"}};
    for (const auto& c : cases)
        EXPECT_EQ(SupplierListTile::initials(QString::fromUtf8(c.name)), QString::fromUtf8(c.initials)) << c.name;

    const auto one = SupplierListTile::avatarColors(QStringLiteral("Nile Foods"));
    const auto two = SupplierListTile::avatarColors(QStringLiteral("Nile Foods"));
    EXPECT_EQ(one.background, two.background);
    EXPECT_EQ(one.foreground, two.foreground);
    // "A" is 65: 65 % 12 = 5, hue 150 degrees
    const auto a = SupplierListTile::avatarColors(QStringLiteral("A"));
    EXPECT_EQ(a.background.hslHue(), 150);
    EXPECT_NEAR(a.background.lightnessF(), 0.88, 0.01);
    EXPECT_NEAR(a.foreground.lightnessF(), 0.28, 0.01);
}

TEST(SupplierForm, EmailAndRequiredRules) {
    const struct {
        const char* text;
        const char* error;  // nullptr: passes
    } emails[] = {{"", "suppliers.emailRequired"},
                  {"   ", "suppliers.emailRequired"},
                  {"a@b", "suppliers.emailInvalid"},
                  {"a.b", "suppliers.emailInvalid"},
                  {"a@b.com", nullptr},
                  {".x@y", nullptr}};
    for (const auto& c : emails) {
        const auto error = SupplierFormDialog::validateEmail(QString::fromUtf8(c.text));
        if (c.error)
            EXPECT_EQ(error, trKey(c.error)) << c.text;
        else
            EXPECT_FALSE(error.has_value()) << c.text;
    }
    EXPECT_EQ(SupplierFormDialog::validateRequired(QStringLiteral("  ")), trKey("suppliers.requiredField"));
    EXPECT_FALSE(SupplierFormDialog::validateRequired(QStringLiteral(" x ")).has_value());
}

TEST(SupplierStatistics, LastChangeText) {
    const QDateTime now(QDate(2025, 6, 1), QTime(12, 0));
    EXPECT_EQ(SuppliersStatisticsSection::lastChangeText({}, now), QStringLiteral("\u2014"));
    const struct {
        int minutesAgo;
        const char* key;
        int count;
    } cases[] = {
        {0, "suppliers.minutesAgo", 0},    {30, "suppliers.minutesAgo", 30},  {59, "suppliers.minutesAgo", 59},
        {60, "suppliers.hoursAgo", 1},     {90, "suppliers.hoursAgo", 1},     {23 * 60 + 59, "suppliers.hoursAgo", 23},
        {24 * 60, "suppliers.daysAgo", 1}, {30 * 60, "suppliers.daysAgo", 1}, {49 * 60, "suppliers.daysAgo", 2}};
    for (const auto& c : cases) {
        SupplierModel old = sample();
        old.updatedAt = now.addSecs(-60LL * c.minutesAgo - 100 * 60 * 24);
        SupplierModel latest = sample();
        latest.updatedAt = now.addSecs(-60LL * c.minutesAgo);
        EXPECT_EQ(SuppliersStatisticsSection::lastChangeText({old, latest}, now), trPlural(c.key, c.count))
            << c.minutesAgo;
    }
}

}  // namespace
