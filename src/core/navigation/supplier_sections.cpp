#include "core/navigation/supplier_sections.h"

namespace SupplierSections {

namespace {
Maker& maker() {
    static Maker instance;
    return instance;
}
}  // namespace

void setMaker(Maker value) { maker() = std::move(value); }

QWidget* make(const QString& supplierId) { return maker() ? maker()(supplierId) : nullptr; }

}  // namespace SupplierSections
