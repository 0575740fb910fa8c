/*
 * Reads a supplier reference from a map of columns, where a null value leaves its field empty.
 */
#include "features/product/domain/entities/supplier_ref.h"

#include "core/utils/strict_row.h"

#include <stdexcept>

using StrictRow::optionalText;

SupplierRef SupplierRef::fromMap(const QVariantMap& row) {
    return SupplierRef{optionalText(row, QStringLiteral("supplier_id")),
                       optionalText(row, QStringLiteral("company_name"))};
}
