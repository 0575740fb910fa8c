#pragma once

#include <SQLiteCpp/Database.h>

#include <functional>
#include <stdexcept>
#include <string>

// A refund keeps the sale: its status becomes refunded and each line's quantity goes back
// on its product's stock, in one transaction; the kept totals follow through their triggers.
namespace SaleRefund {

constexpr const char* kAlreadyRefunded = "This sale has already been refunded.";
constexpr const char* kNotRefundable = "Only a completed sale can be refunded.";
constexpr const char* kNotFound = "Sale not found.";

// A refund the sale's state does not allow; nothing was written.
class Refused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs on the connection's thread. afterStatus runs between the status change and the
// stock changes (tests stop the process there). Throws Refused, or what SQLite throws;
// either way nothing stays written.
void refund(SQLite::Database& db, const std::string& saleId, const std::function<void()>& afterStatus = {});

}  // namespace SaleRefund
