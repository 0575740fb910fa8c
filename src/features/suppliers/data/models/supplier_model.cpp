#include "features/suppliers/data/models/supplier_model.h"

#include "core/utils/strict_row.h"
#include "features/product/domain/entities/supplier_ref.h"

using namespace StrictRow;

// Defined here, beside the record it reads, so the product feature never needs suppliers.
SupplierRef SupplierRef::fromSupplierModel(const SupplierModel& supplier) {
    return SupplierRef{supplier.id, supplier.companyName};
}

QString supplierTimeText(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")); }

SupplierModel SupplierModel::fromJson(const QVariantMap& row) {
    SupplierModel supplier;
    supplier.id = requiredText(row, QStringLiteral("id"));
    supplier.companyName = requiredText(row, QStringLiteral("company_name"));
    supplier.phone = optionalText(row, QStringLiteral("phone")).value_or(QString());
    supplier.email = optionalText(row, QStringLiteral("email")).value_or(QString());
    supplier.address = optionalText(row, QStringLiteral("address")).value_or(QString());
    supplier.note = optionalText(row, QStringLiteral("note"));
    supplier.createdAt = requiredTime(row, QStringLiteral("created_at"));
    supplier.updatedAt = requiredTime(row, QStringLiteral("updated_at"));
    return supplier;
}

namespace {

// Phone and email are unique in the table: two suppliers without one must both be NULL, not "".
nlohmann::ordered_json textOrNull(const QString& text) {
    return text.isEmpty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(text.toStdString());
}

}  // namespace

nlohmann::ordered_json SupplierModel::toJson() const {
    nlohmann::ordered_json json;
    json["id"] = id.toStdString();
    json["company_name"] = companyName.toStdString();
    json["phone"] = textOrNull(phone);
    json["email"] = textOrNull(email);
    json["address"] = textOrNull(address);
    json["note"] = note ? nlohmann::ordered_json(note->toStdString()) : nlohmann::ordered_json(nullptr);
    json["created_at"] = supplierTimeText(createdAt).toStdString();
    json["updated_at"] = supplierTimeText(updatedAt).toStdString();
    return json;
}

SupplierModel SupplierModel::copyWith(QString companyName, QString phone, QString email, QString address,
                                      std::optional<QString> note, QDateTime updatedAt) const {
    SupplierModel next = *this;
    next.companyName = std::move(companyName);
    next.phone = std::move(phone);
    next.email = std::move(email);
    next.address = std::move(address);
    if (note) next.note = std::move(note);
    next.updatedAt = std::move(updatedAt);
    return next;
}

bool SupplierModel::sameValues(const SupplierModel& other) const {
    return id == other.id && companyName == other.companyName && phone == other.phone && email == other.email &&
           address == other.address && note == other.note && createdAt == other.createdAt &&
           updatedAt == other.updatedAt;
}
