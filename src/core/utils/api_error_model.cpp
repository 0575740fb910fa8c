#include "core/utils/api_error_model.h"

#include <utility>

ApiErrorModel::ApiErrorModel(QString message, std::optional<AppErrorCode> code,
                             std::optional<nlohmann::ordered_json> details, bool retryable)
    : code(code), message(std::move(message)), details(std::move(details)), retryable(retryable) {}

nlohmann::ordered_json ApiErrorModel::toJson() const {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["code"] =
        code ? nlohmann::ordered_json(AppErrorCodes::toJson(*code).toStdString()) : nlohmann::ordered_json(nullptr);
    json["message"] = message.toStdString();
    json["details"] = details ? *details : nlohmann::ordered_json(nullptr);
    json["retryable"] = retryable;
    return json;
}

ApiErrorModel ApiErrorModel::fromJson(const nlohmann::ordered_json& json) {
    auto present = [&](const char* key) { return json.contains(key) && !json.at(key).is_null(); };
    auto typeError = [](const char* key, const char* expected) {
        return nlohmann::json::type_error::create(
            302, std::string("type must be ") + expected + " for key '" + key + "'", nullptr);
    };

    ApiErrorModel model;
    std::optional<QString> codeText;
    if (present("code")) {
        if (!json.at("code").is_string()) throw typeError("code", "string");
        codeText = QString::fromStdString(json.at("code").get<std::string>());
    }
    model.code = AppErrorCodes::fromJson(codeText);

    if (present("message")) {
        if (!json.at("message").is_string()) throw typeError("message", "string");
        model.message = QString::fromStdString(json.at("message").get<std::string>());
    } else {
        model.message = QStringLiteral("Unknown error occurred");
    }
    if (present("details")) {
        if (!json.at("details").is_object()) throw typeError("details", "object");
        model.details = json.at("details");
    }
    if (present("retryable")) {
        if (!json.at("retryable").is_boolean()) throw typeError("retryable", "boolean");
        model.retryable = json.at("retryable").get<bool>();
    }
    return model;
}

QString ApiErrorModel::toString() const {
    return QStringLiteral("ApiErrorModel(code: %1, message: %2, retryable: %3, details: %4)")
        .arg(code ? AppErrorCodes::toString(*code) : QStringLiteral("null"), message,
             retryable ? QStringLiteral("true") : QStringLiteral("false"),
             details ? QString::fromStdString(details->dump()) : QStringLiteral("null"));
}

ApiErrorModel errorOf(const std::exception& error) {
    ApiErrorModel model(QString::fromUtf8(error.what()));
    if (const auto* kinded = dynamic_cast<const KindedError*>(&error)) model.kind = kinded->kind();
    return model;
}
