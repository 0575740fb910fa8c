#include "features/sale_history/data/datasource/sale_refund.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace SaleRefund {

void refund(SQLite::Database& db, const std::string& saleId, const std::function<void()>& afterStatus) {
    // Immediate: the status read and the writes see one state of the file, even with a
    // second program writing to it.
    SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
    SQLite::Statement status(db, "SELECT lower(status) FROM sales WHERE id = ?");
    status.bind(1, saleId);
    if (!status.executeStep()) throw Refused(kNotFound);
    const std::string current = status.getColumn(0).getString();
    if (current == "refunded") throw Refused(kAlreadyRefunded);
    if (current != "completed") throw Refused(kNotRefundable);

    SQLite::Statement mark(db, "UPDATE sales SET status = 'refunded' WHERE id = ?");
    mark.bind(1, saleId);
    mark.exec();
    if (afterStatus) afterStatus();

    SQLite::Statement restock(
        db,
        "UPDATE products SET current_stock = current_stock + "
        "(SELECT TOTAL(si.quantity) FROM sale_items si WHERE si.sale_id = ?1 AND si.product_id = products.id), "
        "updated_at = CURRENT_TIMESTAMP "
        "WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id = ?1)");
    restock.bind(1, saleId);
    restock.exec();
    transaction.commit();
}

}  // namespace SaleRefund
