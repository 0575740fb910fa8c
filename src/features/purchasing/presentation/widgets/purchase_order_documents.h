#pragma once

#include "core/documents/report_export_service.h"
#include "core/documents/report_print_service.h"
#include "features/purchasing/data/models/purchase_order.h"

namespace purchasing {

// A purchase order as a document for the supplier: on paper or PDF, and as a workbook sheet.
// Once something was received, each line also shows what came and what is still open.
namespace PurchaseOrderDocuments {

PrintableReport report(const PurchaseOrder& order);
ExportSheet table(const PurchaseOrder& order);
// "purchase_order_<number>_<day it was made>".
QString fileName(const PurchaseOrder& order);

}  // namespace PurchaseOrderDocuments

}  // namespace purchasing
