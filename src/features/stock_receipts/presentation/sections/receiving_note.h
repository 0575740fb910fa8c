#pragma once

#include "core/documents/report_print_service.h"
#include "features/stock_receipts/data/models/stock_entry_model.h"

namespace StockReceiptDocuments {

// The receiving note of one receipt: supplier, date, receipt id and status, each line with
// its quantity, cost and total, the grand total and lines to sign.
PrintableReport receivingNote(const StockEntryModel& entry);
// "receiving_note_<receipt id>_<day>".
QString fileName(const StockEntryModel& entry);

}  // namespace StockReceiptDocuments
