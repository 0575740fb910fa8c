#pragma once

#include "features/suppliers/data/models/supplier_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QScrollArea;
class QHBoxLayout;
class SupplierDetailCard;
class SupplierFormDialog;
class SupplierPageHeader;
class SuppliersCubit;
class SuppliersListSection;
class SuppliersStatisticsSection;
class SuppliersToolbarSection;

// The supplier directory page. It owns its state holder for as long as it is shown. From
// 1200 wide a chosen supplier shows in a side card beside the list, with the figure cards
// above it; narrower, in a dialog, without the figures.
class SupplierScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideFrom = 1200;

    explicit SupplierScreen(QWidget* parent = nullptr);
    ~SupplierScreen() override;

    std::shared_ptr<SuppliersCubit> cubit() const { return cubit_; }
    bool isWideLayout() const { return wide_; }
    SuppliersStatisticsSection* statistics() const { return statistics_; }
    SuppliersToolbarSection* toolbar() const { return toolbar_; }
    SuppliersListSection* listSection() const { return list_; }
    SupplierPageHeader* pageHeader() const { return header_; }
    SupplierDetailCard* detailCard() const { return detailCard_; }
    SupplierFormDialog* formDialog() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void applyLayout(bool wide);
    void syncSideCard();
    void syncNarrowDialog();
    QCoro::Task<> openForm();
    QCoro::Task<> openDetails(QString id);

    std::shared_ptr<SuppliersCubit> cubit_;
    QHBoxLayout* body_;
    QScrollArea* scroll_;
    SupplierPageHeader* header_;
    SuppliersStatisticsSection* statistics_;
    SuppliersToolbarSection* toolbar_;
    SuppliersListSection* list_;
    SupplierDetailCard* detailCard_ = nullptr;
    QPointer<SupplierFormDialog> form_;
    std::optional<QString> dialogId_;  // narrow layout: the supplier whose details dialog shows
    std::optional<SupplierModel> cardShown_;
    bool detailsOpen_ = false;
    bool wide_ = true;
    bool formOpen_ = false;
};
