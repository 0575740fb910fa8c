#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

struct SupplierModel;

// A reference to a supplier; like ProductRef it has no value equality.
struct SupplierRef {
    std::optional<QString> id;
    std::optional<QString> companyName;

    // Keys "supplier_id" and "company_name", each text or null; throws std::runtime_error
    // for a value of another kind.
    static SupplierRef fromMap(const QVariantMap& row);
    // Defined by the suppliers feature with its record: the product feature stays below it.
    static SupplierRef fromSupplierModel(const SupplierModel& supplier);
};
