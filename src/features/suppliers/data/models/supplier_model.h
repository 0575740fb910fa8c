#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <nlohmann/json.hpp>

#include <optional>

enum class SuppliersStatus { initial, loading, success, failure };

// One row of the suppliers table. Equal when the ids are equal; sameValues compares every
// field (the state holder needs to see an edited record as a change).
struct SupplierModel {
    QString id;
    QString companyName;
    QString phone;
    QString email;
    QString address;
    std::optional<QString> note{};
    QDateTime createdAt;
    QDateTime updatedAt;

    // Keys "id", "company_name" (text), "phone", "email", "address", "note" (text or null; a null
    // phone, email or address reads as empty), "created_at", "updated_at" (ISO 8601). Throws
    // std::runtime_error for a bad row.
    static SupplierModel fromJson(const QVariantMap& row);
    // The eight columns in table order; an empty phone, email or address as null; times as local
    // "YYYY-MM-DDTHH:MM:SS.mmm".
    nlohmann::ordered_json toJson() const;
    // A missing note keeps the stored one.
    SupplierModel copyWith(QString companyName, QString phone, QString email, QString address,
                           std::optional<QString> note, QDateTime updatedAt) const;

    bool operator==(const SupplierModel& other) const { return id == other.id; }
    bool sameValues(const SupplierModel& other) const;
};

// The stored time text of this table.
QString supplierTimeText(const QDateTime& time);
