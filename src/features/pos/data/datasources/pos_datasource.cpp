#include "features/pos/data/datasources/pos_datasource.h"

#include "core/database/bound_statement.h"
#include "core/database/database_service.h"
#include "core/database/eta_journal.h"
#include "core/database/tax_journal.h"
#include "core/state/effective_settings.h"
#include "core/sync/events_written.h"
#include "core/sync/row_state.h"
#include "core/sync/till_write.h"
#include "core/utils/json_row.h"
#include "core/utils/money.h"
#include "core/utils/sales_figures.h"
#include "core/utils/stored_numbers.h"
#include "features/pos/data/models/eta_receipt_content.h"
#include "features/pos/data/models/tax_invoice_content.h"
#include "features/shifts/data/datasources/shift_ledger.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

const char* const kInsertSale =
    "INSERT INTO sales (id, total_items, total_quantity, subtotal, discount_amount, tax_enabled, tax_percentage, "
    "tax_amount, total_amount, note, created_at, updated_at, payment_method, cashier_name, number, till_id) "
    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* const kInsertSaleItem =
    "INSERT INTO sale_items (sale_id, id, product_id, selling_price, quantity, total, cost_price_at_sale) "
    "VALUES (?, ?, ?, ?, ?, ?, ?)";
const char* const kInsertSalePayment =
    "INSERT INTO sale_payments (id, sale_id, method, amount, tendered) VALUES (?, ?, ?, ?, ?)";
const char* const kUpdateProductStock =
    "UPDATE products SET current_stock = current_stock - ?, updated_at = CURRENT_TIMESTAMP WHERE id = ?";

const char* const kDayTotals =
    "SELECT COALESCE(SUM(s.total_quantity), 0), COALESCE(SUM(" AMBREL_SALE_REVENUE "), 0) FROM sales s "
    "WHERE " AMBREL_COUNTED_SALE " AND s.created_at >= ? AND s.created_at < ?";
const char* const kDayTopProducts =
    "SELECT p.name, SUM(si.quantity) AS units FROM sales s JOIN sale_items si ON si.sale_id = s.id "
    "JOIN products p ON p.id = si.product_id "
    "WHERE " AMBREL_COUNTED_SALE " AND s.created_at >= ? AND s.created_at < ? "
    "GROUP BY si.product_id ORDER BY units DESC, p.name LIMIT 3";

// The checkout's statements come from the connection's statement cache: preparing them
// compiles every trigger that keeps the totals.
// Answers the number the sale was given.
std::string insertSale(DatabaseService& service, const CartModel& cart, PaymentMethod paymentMethod,
                       const QString& cashier, till_sync::TillWrite& till) {
    const nlohmann::ordered_json row = cart.toMap();
    StoredNumbers::requireFinite(row);
    const BoundStatement statement(service, QString::fromLatin1(kInsertSale));
    const int next = JsonRow::bindAll(*statement, row, 1);
    statement->bind(next, PaymentMethods::name(paymentMethod).toStdString());
    if (cashier.trimmed().isEmpty())
        statement->bind(next + 1);
    else
        statement->bind(next + 1, cashier.trimmed().toStdString());
    const std::string number = till.number(till_sync::Series::Sale);
    statement->bind(next + 2, number);
    statement->bind(next + 3, till.tillId());
    statement->exec();
    return number;
}

void insertSaleItems(DatabaseService& service, const CartModel& cart) {
    const BoundStatement statement(service, QString::fromLatin1(kInsertSaleItem));
    const std::string saleId = cart.id.toStdString();
    for (const auto& item : cart.items) {
        statement->reset();
        const nlohmann::ordered_json row = item.toMap();
        StoredNumbers::requireFinite(row);
        statement->bind(1, saleId);
        JsonRow::bindAll(*statement, row, 2);
        statement->exec();
    }
}

void insertSalePayments(DatabaseService& service, const CartModel& cart, const SalePayment& payment) {
    if (payment.parts.empty()) return;
    const BoundStatement statement(service, QString::fromLatin1(kInsertSalePayment));
    const int decimals = EffectiveSettings::moneyDecimals();
    for (const SalePaymentPart& part : payment.parts) {
        const double amount = Money::rounded(part.amount, decimals);
        statement->reset();
        statement->bind(1, newCartId().toStdString());
        statement->bind(2, cart.id.toStdString());
        statement->bind(3, PaymentMethods::name(part.method).toStdString());
        statement->bind(4, amount);
        // A tendered amount that matches the part to the cent covers it.
        if (part.tendered)
            statement->bind(5, std::max(Money::rounded(*part.tendered, decimals), amount));
        else
            statement->bind(5);
        statement->exec();
    }
}

void updateProductStock(DatabaseService& service, const CartModel& cart) {
    const BoundStatement statement(service, QString::fromLatin1(kUpdateProductStock));
    for (const auto& item : cart.items) {
        statement->reset();
        statement->bind(1, item.quantity);
        statement->bind(2, item.product->productId.toStdString());
        statement->exec();
    }
}

}  // namespace

PosDatasource::PosDatasource(std::shared_ptr<DatabaseService> database) : database_(std::move(database)) {}

QFuture<ApiResult<QString>> PosDatasource::completeSale(CartModel cart, PaymentMethod paymentMethod) {
    SalePayment payment;
    payment.method = paymentMethod;
    return completeSale(std::move(cart), std::move(payment));
}

QFuture<ApiResult<QString>> PosDatasource::completeSale(CartModel cart, SalePayment payment, QString cashier) {
    std::optional<QJsonObject> invoice = TaxInvoiceContent::of(cart, EffectiveSettings::current());
    const std::optional<TaxInvoiceContent::Refusal> refused = TaxInvoiceContent::refusal(EffectiveSettings::current());
    const bool needsShift = EffectiveSettings::current().saleNeedsOpenShift;
    std::optional<EtaReceipt::Input> eReceipt =
        EtaReceiptContent::of(cart, payment.method, EffectiveSettings::current());
    return database_->run([service = database_.get(), cart = std::move(cart), payment = std::move(payment),
                           cashier = std::move(cashier), invoice = std::move(invoice), needsShift, refused,
                           eReceipt = std::move(eReceipt)](SQLite::Database& db) -> ApiResult<QString> {
        try {
            if (refused) throw KindedError(*refused, TaxInvoiceContent::textOf(*refused));
            const QString problem = payment.problemFor(cart.totals.totalAmount);
            if (!problem.isEmpty()) throw std::invalid_argument(problem.toStdString());
            SQLite::Transaction transaction(db);
            till_sync::TillWrite till(db, service);
            const std::string number = insertSale(*service, cart, payment.method, cashier, till);
            shifts::ShiftLedger::recordSale(db, cart.id, needsShift);
            insertSaleItems(*service, cart);
            insertSalePayments(*service, cart, payment);
            updateProductStock(*service, cart);
            std::string invoiceUuid, receiptUuid;
            if (invoice)
                invoiceUuid =
                    TaxJournal::issue(db, TaxJournal::Kind::invoice, cart.id, QString(), *invoice, cart.createdAt)
                        .uuid.toStdString();
            if (eReceipt) receiptUuid = EtaJournal::issue(db, cart.id, *eReceipt).uuid.toStdString();
            const std::string id = cart.id.toStdString();
            if (till_sync::eventsWritten()) {
                till.append("sale", "upsert", id, till_sync::RowState::sale(db, id, service));
                till.appendIssued("tax_document", invoiceUuid);
                till.appendIssued("e_receipt", receiptUuid);
            }
            till.commit(transaction);
            return Success<QString>{QString::fromStdString(number)};
        } catch (const std::exception& e) {
            return ApiResult<QString>{Failure{errorOf(e)}};
        }
    });
}

QFuture<ApiResult<SalePayment>> PosDatasource::getSalePayment(QString saleId, PaymentMethod method) {
    return database_->run([id = saleId.toStdString(), method](SQLite::Database& db) -> ApiResult<SalePayment> {
        try {
            SalePayment payment;
            payment.method = method;
            SQLite::Statement parts(db, "SELECT method, amount, tendered FROM sale_payments WHERE sale_id = ? "
                                        "ORDER BY CASE method WHEN 'cash' THEN 0 ELSE 1 END, rowid");
            parts.bind(1, id);
            while (parts.executeStep()) {
                SalePaymentPart part;
                part.method = PaymentMethods::fromValue(QString::fromStdString(parts.getColumn(0).getString()));
                part.amount = parts.getColumn(1).getDouble();
                if (!parts.getColumn(2).isNull()) part.tendered = parts.getColumn(2).getDouble();
                payment.parts.push_back(part);
            }
            return Success<SalePayment>{std::move(payment)};
        } catch (const std::exception& e) {
            return ApiResult<SalePayment>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<QJsonObject>> PosDatasource::getTaxInvoice(QString saleId) {
    return database_->run([saleId](SQLite::Database& db) -> ApiResult<QJsonObject> {
        try {
            const TaxJournal::Issued issued = TaxJournal::issuedFor(db, saleId, TaxJournal::Kind::invoice);
            if (issued.uuid.isEmpty()) return Success<QJsonObject>{QJsonObject()};
            QJsonObject content = issued.content;
            content.insert(QStringLiteral("number"), issued.number);
            return Success<QJsonObject>{content};
        } catch (const std::exception& e) {
            return ApiResult<QJsonObject>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<QJsonObject>> PosDatasource::getCreditNote(QString saleId, QString number) {
    return database_->run([saleId, number](SQLite::Database& db) -> ApiResult<QJsonObject> {
        try {
            for (const TaxJournal::Issued& issued : TaxJournal::allFor(db, saleId)) {
                if (issued.number != number || issued.kind != QLatin1String("credit_note")) continue;
                QJsonObject content = issued.content;
                content.insert(QStringLiteral("number"), issued.number);
                content.insert(QStringLiteral("issuedAt"), issued.issuedAt);
                return Success<QJsonObject>{content};
            }
            return Success<QJsonObject>{QJsonObject()};
        } catch (const std::exception& e) {
            return ApiResult<QJsonObject>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<QJsonObject>> PosDatasource::getEReceipt(QString saleId) {
    return database_->run([saleId](SQLite::Database& db) -> ApiResult<QJsonObject> {
        try {
            const EtaJournal::Issued issued = EtaJournal::issuedFor(db, saleId);
            if (issued.uuid.isEmpty()) return Success<QJsonObject>{QJsonObject()};
            return Success<QJsonObject>{QJsonObject{{QStringLiteral("number"), issued.number},
                                                    {QStringLiteral("uuid"), issued.uuid},
                                                    {QStringLiteral("qr"), issued.qrText},
                                                    {QStringLiteral("issuedAt"), issued.issuedAt}}};
        } catch (const std::exception& e) {
            return ApiResult<QJsonObject>::failure(QString::fromUtf8(e.what()));
        }
    });
}

QFuture<ApiResult<SalesInsight>> PosDatasource::getSalesInsight(QDate day) {
    // Stored times are local "YYYY-MM-DD HH:MM:SS" text, so the day is a text range.
    const std::string from = day.toString(Qt::ISODate).toStdString() + " 00:00:00";
    const std::string to = day.addDays(1).toString(Qt::ISODate).toStdString() + " 00:00:00";
    return database_->run([from, to](SQLite::Database& db) -> ApiResult<SalesInsight> {
        try {
            SalesInsight insight;
            SQLite::Statement totals(db, kDayTotals);
            totals.bind(1, from);
            totals.bind(2, to);
            if (totals.executeStep()) {
                insight.unitsSold = totals.getColumn(0).getDouble();
                insight.salesAmount = totals.getColumn(1).getDouble();
            }
            SQLite::Statement top(db, kDayTopProducts);
            top.bind(1, from);
            top.bind(2, to);
            while (top.executeStep()) {
                insight.topProducts.push_back(TopSellingProduct{QString::fromStdString(top.getColumn(0).getString()),
                                                                static_cast<int>(top.getColumn(1).getInt64())});
            }
            return Success<SalesInsight>{std::move(insight)};
        } catch (const std::exception& e) {
            return ApiResult<SalesInsight>::failure(QString::fromUtf8(e.what()));
        }
    });
}
