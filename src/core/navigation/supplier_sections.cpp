#include "core/navigation/supplier_sections.h"

#include "core/navigation/app_hook.h"

namespace SupplierSections {

namespace {
struct SupplierSectionsTag;
Maker& maker() { return appHook<SupplierSectionsTag, Maker>(); }
}  // namespace

void setMaker(Maker value) { maker() = std::move(value); }

QWidget* make(const QString& supplierId) { return maker() ? maker()(supplierId) : nullptr; }

}  // namespace SupplierSections
