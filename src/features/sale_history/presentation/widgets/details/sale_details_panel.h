#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/sale_history/data/models/sale_model.h"

#include <QCoro/QCoroTask>

#include <functional>

class QAbstractButton;

namespace SalesHistory {

// A sale's details beside the table. Printing and deleting are not available yet: both
// end in a message, and deleting asks for confirmation and the password first.
class SaleDetailsPanel : public DesktopDetailPanel {
    Q_OBJECT
public:
    SaleDetailsPanel(const SaleModel& sale, std::function<void()> onClose, QWidget* parent = nullptr);

    const QString& saleId() const { return saleId_; }
    QAbstractButton* printButton() const { return print_; }
    QAbstractButton* deleteButton() const { return delete_; }

    QCoro::Task<> deleteSale();

private:
    QString saleId_;
    QAbstractButton* print_;
    QAbstractButton* delete_;
};

// The footer's print action: a message for now.
void showPrintReceiptComingSoon(QWidget* context);

}  // namespace SalesHistory
