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

// The chosen receipt beside the table (wide windows); it deletes through the holder.
class StockEntryDetailsPanel : public DesktopDetailPanel {
    Q_OBJECT
public:
    StockEntryDetailsPanel(const StockEntryModel& entry, std::shared_ptr<StockEntryCubit> cubit,
                           std::function<void()> onEdit, QWidget* parent = nullptr);
    const QString& entryId() const { return id_; }
    AppButton* editButton() const { return edit_; }
    AppButton* printButton() const { return print_; }
    AppButton* deleteButton() const { return delete_; }
    // Labels for the received units; null when the application offers no labels.
    AppButton* labelsButton() const { return labels_; }
    QMenu* printMenu() const { return printMenu_; }
    // Prints the receipt's receiving note, or saves it as a PDF.
    QCoro::Task<> printNote(Documents::PaperChoice choice);

private:
    struct Buttons {
        AppButton* edit = nullptr;
        AppButton* print = nullptr;
        AppButton* remove = nullptr;
        AppButton* labels = nullptr;
    };
    StockEntryDetailsPanel(const StockEntryModel& entry, std::shared_ptr<StockEntryCubit> cubit,
                           std::function<void()> onEdit, QWidget* parent, Buttons buttons);
    QCoro::Task<> confirmDelete();
    QCoro::Task<> authorizeAndDelete();

    QString id_;
    StockEntryModel entry_;
    std::shared_ptr<StockEntryCubit> cubit_;
    AppButton* edit_;
    AppButton* print_;
    AppButton* delete_;
    AppButton* labels_;
    QMenu* printMenu_ = nullptr;
};

// The chosen receipt in a modal dialog (narrow windows); edit and delete close it first.
class StockEntryDetailsDialog : public DesktopDetailDialog {
    Q_OBJECT
public:
    StockEntryDetailsDialog(const StockEntryModel& entry, std::function<void()> onEdit, std::function<void()> onDelete,
                            QWidget* parent = nullptr);
    static QCoro::Task<> show(QWidget* context, StockEntryModel entry, std::function<void()> onEdit,
                              std::function<void()> onDelete);
    AppButton* editButton() const { return edit_; }
    AppButton* printButton() const { return print_; }
    AppButton* deleteButton() const { return delete_; }
    // Closes the dialog and opens the labels of the received units; null when the
    // application offers no labels.
    AppButton* labelsButton() const { return labels_; }
    QMenu* printMenu() const { return printMenu_; }
    // Prints the receipt's receiving note, or saves it as a PDF; the dialog stays open.
    QCoro::Task<> printNote(Documents::PaperChoice choice);

private:
    struct Buttons {
        AppButton* edit = nullptr;
        AppButton* print = nullptr;
        AppButton* remove = nullptr;
        AppButton* close = nullptr;
        AppButton* labels = nullptr;
    };
    StockEntryDetailsDialog(const StockEntryModel& entry, std::function<void()> onEdit, std::function<void()> onDelete,
                            QWidget* parent, Buttons buttons);

    StockEntryModel entry_;
    AppButton* edit_;
    AppButton* print_;
    AppButton* delete_;
    AppButton* labels_;
    QMenu* printMenu_ = nullptr;
};
