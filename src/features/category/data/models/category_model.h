#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include <optional>

// A category: only a name. Names are not unique in the table; CategoryCubit checks them.
struct CategoryModel {
    qint64 id = 0;
    QString name;
    std::optional<QString> createdAt;  // UTC "yyyy-MM-dd HH:mm:ss", as the column default writes it

    // {"id", "name", "created_at"}; an absent createdAt is written as the local time now.
    nlohmann::ordered_json toJson() const;
};
