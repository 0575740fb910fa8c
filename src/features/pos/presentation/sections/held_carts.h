#pragma once

#include "core/dialogs/app_dialog.h"
#include "features/pos/data/models/held_cart.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>
#include <vector>

class AppButton;
class PosCubit;
class QAbstractButton;
class QVBoxLayout;

namespace pos {

class HeldCartsDatasource;

// The carts held at this till, oldest first: when each was held, its lines and total, with
// Resume and Delete; above them "Hold this cart" while the counter has one.
class HeldCartsDialog : public AppDialog {
    Q_OBJECT
public:
    enum class Choice { none, hold, resume };

    HeldCartsDialog(std::vector<HeldCart> carts, bool canHold, QWidget* parent = nullptr);

    Choice choice() const { return choice_; }
    QString chosenId() const { return chosenId_; }
    void removeRow(const QString& id);

    AppButton* holdButton() const { return hold_; }
    // One row per cart: its id as the row's object name, its texts and buttons.
    QList<QWidget*> rows() const { return rows_; }
    QAbstractButton* resumeButton(int row) const;
    QAbstractButton* deleteButton(int row) const;
    QWidget* emptyMessage() const { return empty_; }

Q_SIGNALS:
    void removeRequested(const QString& id);

private:
    void choose(Choice choice, const QString& id = {});

    AppButton* hold_ = nullptr;
    QWidget* empty_ = nullptr;
    QList<QWidget*> rows_;
    Choice choice_ = Choice::none;
    QString chosenId_;
};

// Holding the counter's cart and taking a held one up again.
class HeldCartsFlow : public QObject {
    Q_OBJECT
public:
    HeldCartsFlow(QWidget* page, std::shared_ptr<HeldCartsDatasource> datasource, std::shared_ptr<PosCubit> cubit);

    // The list; what is chosen there is done.
    QCoro::Task<> open();
    // Stores the cart and empties the counter.
    QCoro::Task<bool> holdCurrent();
    // Puts the held cart's lines back into the empty cart at today's prices, each refused
    // as a scan would be when the product is gone or its stock is short (the rest come back
    // and the refused are named).
    QCoro::Task<bool> resume(QString id);

    HeldCartsDialog* dialog() const { return dialog_; }

private:
    QWidget* page_;
    std::shared_ptr<HeldCartsDatasource> datasource_;
    std::shared_ptr<PosCubit> cubit_;
    QPointer<HeldCartsDialog> dialog_;
};

}  // namespace pos
