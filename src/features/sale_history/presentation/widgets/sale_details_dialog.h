#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/sale_history/data/models/sale_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QAbstractButton;

namespace SalesHistory {

// A sale's details above the page. Printing and deleting are not available yet: both end
// in a message; deleting asks for the password first and closes the dialog.
class SaleDetailsDialog : public DesktopDetailDialog {
    Q_OBJECT
public:
    SaleDetailsDialog(const SaleModel& sale, QWidget* parent = nullptr);

    // Completes once the dialog has closed, however it was closed.
    static QCoro::Task<> show(QWidget* context, SaleModel sale);

    const QString& saleId() const { return saleId_; }
    QAbstractButton* printButton() const { return print_; }
    QAbstractButton* deleteButton() const { return delete_; }
    QAbstractButton* closeButton() const { return close_; }

    QCoro::Task<> deleteSale();

private:
    QString saleId_;
    QPointer<QWidget> messageContext_;
    QAbstractButton* print_;
    QAbstractButton* delete_;
    QAbstractButton* close_;
};

}  // namespace SalesHistory
