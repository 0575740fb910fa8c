#include "core/format/validators.h"
#include "core/localization/localization.h"

#include <gtest/gtest.h>

namespace {

std::string answer(const std::optional<QString>& result) { return result ? result->toStdString() : "ok"; }

const std::string kRequired = "This field is required";
const std::string kInvalid = "Please enter a valid email address";
const std::string kShort = "Password must be at least 6 characters";

TEST(Validators, Email) {
    const std::pair<std::optional<QString>, std::string> cases[] = {
        {std::nullopt, kRequired},
        {QStringLiteral("   "), kRequired},
        {QStringLiteral("ann@shop.com"), "ok"},
        {QStringLiteral("ann.lee-x_1@mail.shop.co"), "ok"},
        {QStringLiteral("ann+tag@shop.com"), kInvalid},
        {QStringLiteral("ann@shop.c"), kInvalid},
        {QStringLiteral("ann@shop.info"), "ok"},
        {QStringLiteral("ann@shop.stores"), kInvalid},
        {QStringLiteral(" ann@shop.com"), kInvalid},
        {QStringLiteral("ann@shop.com "), kInvalid},
        {QStringLiteral("ann@shop.com\n"), kInvalid},
        {QStringLiteral("ann@shop"), kInvalid},
        {QStringLiteral("اسم@shop.com"), kInvalid},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(answer(Validators::validateEmail(value)), expected) << answer(value);
}

TEST(Validators, PasswordAndRequired) {
    EXPECT_EQ(answer(Validators::validatePassword(std::nullopt)), kRequired);
    EXPECT_EQ(answer(Validators::validatePassword(QStringLiteral("      "))), kRequired);
    EXPECT_EQ(answer(Validators::validatePassword(QStringLiteral("abcde"))), kShort);
    EXPECT_EQ(answer(Validators::validatePassword(QStringLiteral(" abcde"))), "ok");
    EXPECT_EQ(answer(Validators::validatePassword(QStringLiteral("abcdef"))), "ok");
    EXPECT_EQ(answer(Validators::validateRequired(QStringLiteral("\t "))), kRequired);
    EXPECT_EQ(answer(Validators::validateRequired(QStringLiteral("x"))), "ok");
}

TEST(Validators, AnswerInTheLanguageOfTheMoment) {
    Localization::instance().setLocale(QStringLiteral("ar"));
    const auto arabic = Validators::validateRequired(QString());
    Localization::instance().setLocale(QStringLiteral("en"));
    EXPECT_EQ(arabic, QStringLiteral("هذا الحقل مطلوب"));
}

}  // namespace
