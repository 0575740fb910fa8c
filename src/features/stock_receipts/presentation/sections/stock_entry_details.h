#pragma once

#include "core/components/desktop_detail_dialog.h"
#include "core/documents/document_actions.h"
#include "features/stock_receipts/data/models/stock_entry_model.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AppButton;
class QMenu;
class StockEntryCubit;

// The actions on a receipt that the panel and the dialog both offer.
class StockEntryActions {
public:
    AppButton* editButton() const { return edit_; }
    AppButton* printButton() const { return print_; }
    AppButton* deleteButton() const { return delete_; }
    // Labels for the received units; null when the application offers no labels.
    AppButton* labelsButton() const { return labels_; }
    QMenu* printMenu() const { return printMenu_; }

protected:
    struct Buttons {
        AppButton* edit = nullptr;
        AppButton* print = nullptr;
        AppButton* remove = nullptr;
        AppButton* close = nullptr;  // the dialog's alone
        AppButton* labels = nullptr;
    };
    explicit StockEntryActions(const Buttons& buttons)
        : edit_(buttons.edit), print_(buttons.print), delete_(buttons.remove), labels_(buttons.labels) {}

    AppButton* edit_;
    AppButton* print_;
    AppButton* delete_;
    AppButton* labels_;
    QMenu* printMenu_ = nullptr;
};

// The chosen receipt beside the table (wide windows); it deletes through the holder.
class StockEntryDetailsPanel : public DesktopDetailPanel, public StockEntryActions {
    Q_OBJECT
public:
    StockEntryDetailsPanel(const StockEntryModel& entry, std::shared_ptr<StockEntryCubit> cubit,
                           std::function<void()> onEdit, QWidget* parent = nullptr);
    const QString& entryId() const { return id_; }
    // Prints the receipt's receiving note, or saves it as a PDF.
    QCoro::Task<> printNote(Documents::PaperChoice choice);

private:
    StockEntryDetailsPanel(const StockEntryModel& entry, std::shared_ptr<StockEntryCubit> cubit,
                           std::function<void()> onEdit, QWidget* parent, Buttons buttons);
    QCoro::Task<> confirmDelete();
    QCoro::Task<> authorizeAndDelete();

    QString id_;
    StockEntryModel entry_;
    std::shared_ptr<StockEntryCubit> cubit_;
};

// The chosen receipt in a modal dialog (narrow windows); edit and delete close it first.
class StockEntryDetailsDialog : public DesktopDetailDialog, public StockEntryActions {
    Q_OBJECT
public:
    StockEntryDetailsDialog(const StockEntryModel& entry, std::function<void()> onEdit, std::function<void()> onDelete,
                            QWidget* parent = nullptr);
    static QCoro::Task<> show(QWidget* context, StockEntryModel entry, std::function<void()> onEdit,
                              std::function<void()> onDelete);
    // labelsButton() closes the dialog first.
    // Prints the receipt's receiving note, or saves it as a PDF; the dialog stays open.
    QCoro::Task<> printNote(Documents::PaperChoice choice);

private:
    StockEntryDetailsDialog(const StockEntryModel& entry, std::function<void()> onEdit, std::function<void()> onDelete,
                            QWidget* parent, Buttons buttons);

    StockEntryModel entry_;
};
