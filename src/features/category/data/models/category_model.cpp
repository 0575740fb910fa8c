#include "features/category/data/models/category_model.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <chrono>

namespace {
QString localNowText() {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    QString text = QDateTime::fromMSecsSinceEpoch(micros / 1000).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const int microPart = static_cast<int>(micros % 1000);
    if (microPart != 0) text += QStringLiteral("%1").arg(microPart, 3, 10, QLatin1Char('0'));
    return text;
}
}  // namespace

nlohmann::ordered_json CategoryModel::toJson() const {
    nlohmann::ordered_json json;
    json["id"] = id;
    json["name"] = name.toStdString();
    json["created_at"] = createdAt.value_or(localNowText()).toStdString();
    return json;
}
