#pragma once

#include "core/utils/failure_kind.h"

#include <SQLiteCpp/Database.h>

#include <QString>

#include <functional>
#include <string>
#include <vector>

// A refund keeps the sale. A whole refund turns its status to refunded and puts each line's
// quantity back on its product's stock; the kept totals follow through their triggers.
//
// A part refund gives back some units of some lines: the sale stays completed with what is
// still sold. Its lines lose the units given back (a line given back whole leaves
// sale_items), its amounts lose the refund's share, and the refund keeps that share and
// the lines' parts in sale_refunds and sale_refund_items. Every figure read from the sale
// rows therefore counts only what stays sold, as it counts nothing of a refunded sale.
// A part refund that would leave nothing sold is the whole refund.
namespace SaleRefund {

constexpr const char* kAlreadyRefunded = "This sale has already been refunded.";
constexpr const char* kNotRefundable = "Only a completed sale can be refunded.";
constexpr const char* kNotFound = "Sale not found.";
constexpr const char* kNothingChosen = "Choose at least one item to refund.";
constexpr const char* kLineNotFound = "An item to refund is not part of this sale.";
constexpr const char* kTooMany = "An item cannot be refunded more than it was sold.";
constexpr const char* kReasonRequired = "A refund of a sale with a tax invoice needs a reason.";

enum class Refusal { notFound, alreadyRefunded, notRefundable, nothingChosen, lineNotFound, tooMany, reasonRequired };

// A refund the sale's state does not allow; nothing was written. Its kind is a Refusal.
class Refused : public KindedError {
public:
    explicit Refused(Refusal refusal);
    Refusal refusal() const { return *kind().as<Refusal>(); }
};

// Units of one line to give back.
struct LinePart {
    std::string saleItemId;
    long long quantity = 0;
};

// Runs on the connection's thread. afterStatus runs between the status change and the
// stock changes (tests stop the process there). Throws Refused, or what SQLite throws;
// either way nothing stays written. The reason is kept with the refund and carried into
// the credit note a sale with a tax invoice gets; such a refund without one is Refused.
void refund(SQLite::Database& db, const std::string& saleId, const std::function<void()>& afterStatus = {},
            const QString& reason = {});

// Gives back the parts (the same line may come twice; its quantities add up), stamped
// with `now` (stored local time). Answers whether that left nothing sold, so the sale was
// refunded whole. Throws Refused for a sale that is not completed, no part, a line of
// another sale, or more units than a line still holds; nothing is written then.
bool refundLines(SQLite::Database& db, const std::string& saleId, const std::vector<LinePart>& parts,
                 const std::string& now, const QString& reason = {});

}  // namespace SaleRefund
