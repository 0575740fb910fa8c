/*
 * Checks how API errors are read from JSON and written back, and how ApiResult carries either a
 * value or such an error. Reading is lenient about absent fields and unknown codes but strict
 * about JSON types. The ordered JSON type is used so that the written key order can be compared as
 * text.
 */
#include "core/utils/api_result.h"

#include <gtest/gtest.h>

using json = nlohmann::ordered_json;

TEST(ApiErrorModel, FromEmptyObjectUsesDefaults) {
    const auto model = ApiErrorModel::fromJson(json::object());
    EXPECT_EQ(model.code, AppErrorCode::unknown);
    EXPECT_EQ(model.message, QStringLiteral("Unknown error occurred"));
    EXPECT_FALSE(model.details.has_value());
    EXPECT_FALSE(model.retryable);
}

// Matching is case-sensitive, so "not_found" falls back to unknown, as does a null code.
TEST(ApiErrorModel, CodesMatchWireTextsExactly) {
    const std::vector<std::pair<json, AppErrorCode>> cases{
        {"UNAUTHENTICATED", AppErrorCode::unauthenticated},
        {"NOT_FOUND", AppErrorCode::notFound},
        {"VALIDATION_FAILED", AppErrorCode::validationFailed},
        {"ALREADY_EXISTS", AppErrorCode::alreadyExists},
        {"NO_OP_REJECTED", AppErrorCode::noOpRejected},
        {"ACCOUNT_BLOCKED", AppErrorCode::accountBlocked},
        {"SERVER_ERROR", AppErrorCode::serverError},
        {"not_found", AppErrorCode::unknown},
        {"UNKNOWN", AppErrorCode::unknown},
        {nullptr, AppErrorCode::unknown},
    };
    for (const auto& [wire, expected] : cases) {
        const auto model = ApiErrorModel::fromJson(json{{"code", wire}, {"message", "m"}});
        EXPECT_EQ(model.code, expected) << wire.dump();
    }
}

// An absent code and absent details are written as null, not left out, so the output has the same
// four keys.
TEST(ApiErrorModel, ToJsonKeepsKeyOrderAndNulls) {
    const ApiErrorModel model(QStringLiteral("Could not load settings"));
    EXPECT_EQ(model.toJson().dump(),
              R"({"code":null,"message":"Could not load settings","details":null,"retryable":false})");
}

TEST(ApiErrorModel, RoundTripKeepsEveryFieldButAMissingCode) {
    const ApiErrorModel full(QStringLiteral("x"), AppErrorCode::serverError, json{{"a", 1}}, true);
    EXPECT_EQ(ApiErrorModel::fromJson(full.toJson()), full);

    const ApiErrorModel bare(QStringLiteral("y"));
    auto back = ApiErrorModel::fromJson(bare.toJson());
    EXPECT_EQ(back.code, AppErrorCode::unknown);
    // A missing code is written as null and read back as unknown. Clearing it lets the remaining
    // fields be compared as a whole.
    back.code.reset();
    EXPECT_EQ(back, bare);
}

TEST(ApiErrorModel, WrongJsonTypesAreTypeErrors) {
    // The ordered and the plain JSON types share one exception class, so catching it by the plain
    // name works.
    EXPECT_THROW(ApiErrorModel::fromJson(json{{"message", 5}}), nlohmann::json::type_error);
    EXPECT_THROW(ApiErrorModel::fromJson(json{{"details", json::array()}}), nlohmann::json::type_error);
    EXPECT_THROW(ApiErrorModel::fromJson(json{{"retryable", "yes"}}), nlohmann::json::type_error);
}

TEST(ApiErrorModel, TextForms) {
    const ApiErrorModel model(QStringLiteral("boom"), AppErrorCode::notFound);
    EXPECT_EQ(
        model.toString(),
        QStringLiteral("ApiErrorModel(code: AppErrorCode.notFound, message: boom, retryable: false, details: null)"));
    EXPECT_EQ(AppErrorCodes::toJson(AppErrorCode::unknown), QStringLiteral("UNKNOWN"));
}

TEST(ApiResult, EmptySuccessIsStillASuccess) {
    // The value type is itself optional, so success must depend on which alternative is held and
    // not on whether the value is present.
    ApiResult<std::optional<int>> empty = Success<std::optional<int>>{std::nullopt};
    EXPECT_TRUE(empty.isSuccess());
    EXPECT_FALSE(empty.isFailure());
    EXPECT_FALSE(empty.data().has_value());

    auto failed = ApiResult<int>::failure(QStringLiteral("nope"));
    EXPECT_TRUE(failed.isFailure());
    EXPECT_EQ(failed.error().message, QStringLiteral("nope"));
    // A failure holds no value, so it can be passed on under another value type with its error
    // kept.
    EXPECT_EQ(failed.castFailure<QString>().error().message, QStringLiteral("nope"));
}
