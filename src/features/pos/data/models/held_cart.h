#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

namespace pos {

// A cart put aside at the counter: what it held and when, to be taken up again at this
// till. Prices are not kept: a resumed cart sells at the prices of the day it resumes.
struct HeldCartLine {
    QString productId;
    QString name;  // as it was, to name a line whose product is gone
    double quantity = 0;
};

struct HeldCart {
    QString id;
    QDateTime heldAt;
    QString heldBy;
    double total = 0;  // the cart's total when it was held, for the list
    std::vector<HeldCartLine> lines;
};

}  // namespace pos
