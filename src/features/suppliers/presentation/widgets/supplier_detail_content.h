#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "features/suppliers/data/models/supplier_model.h"

#include <QCoro/QCoroTask>

#include <functional>

class AppButton;

// What the supplier's details show, in the dialog and in the side card alike.
class SupplierDetailContent {
public:
    static QList<QWidget*> headerChips(const SupplierModel& supplier);
    // Contact card, the notes card when there is a note, the record card.
    static QList<QWidget*> sections(const SupplierModel& supplier);
    // "MMM d, yyyy" in the current language.
    static QString formatDate(const QDateTime& time);
    // An empty contact as a dash.
    static QString valueText(const QString& value);
    static QString semanticLabel(const SupplierModel& supplier);
};

// "Contact Information": name, phone (copyable, monospaced), e-mail (copyable), address.
class SupplierGeneralInfoCard : public DesktopDetailCard {
    Q_OBJECT
public:
    explicit SupplierGeneralInfoCard(const SupplierModel& supplier, QWidget* parent = nullptr);
};

// "Record": when the supplier was created and last changed.
class SupplierMetaCard : public DesktopDetailCard {
    Q_OBJECT
public:
    SupplierMetaCard(const QString& created, const QString& updated, QWidget* parent = nullptr);
};

// The details as a modal dialog (narrow windows); its edit action closes it first.
class SupplierDetailDialog : public DesktopDetailDialog {
    Q_OBJECT
public:
    SupplierDetailDialog(const SupplierModel& supplier, std::function<void()> onEdit, QWidget* parent = nullptr);

    static QCoro::Task<> show(QWidget* context, std::function<void()> onEdit, SupplierModel supplier);
    AppButton* editButton() const { return editButton_; }

private:
    struct Buttons {
        AppButton* edit = nullptr;
        AppButton* close = nullptr;
    };
    SupplierDetailDialog(const SupplierModel& supplier, std::function<void()> onEdit, QWidget* parent, Buttons buttons);

    AppButton* editButton_;
};

// The details as a side card beside the list (wide windows).
class SupplierDetailCard : public DesktopDetailPanel {
    Q_OBJECT
public:
    SupplierDetailCard(const SupplierModel& supplier, std::function<void()> onEdit, std::function<void()> onClose,
                       QWidget* parent = nullptr);

    const QString& supplierId() const { return id_; }

private:
    QString id_;
};
