#pragma once

#include <QString>

#include <functional>

class QWidget;

// A section of a supplier's details made by a feature above the suppliers one (its purchase
// orders): the application sets the maker, so the suppliers feature need not include it.
namespace SupplierSections {

using Maker = std::function<QWidget*(const QString& supplierId)>;
void setMaker(Maker maker);
// The section for the supplier, or none when no maker is set.
QWidget* make(const QString& supplierId);

}  // namespace SupplierSections
