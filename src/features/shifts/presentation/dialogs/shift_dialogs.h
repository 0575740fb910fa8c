#pragma once

#include "core/dialogs/app_dialog.h"
#include "core/documents/receipt_document.h"
#include "features/shifts/data/models/shift_models.h"
#include "features/shifts/presentation/widgets/shift_panel.h"

#include <QCoro/QCoroTask>

#include <memory>

class AppButton;
class QComboBox;

namespace shifts {

// The Z report on screen as it prints, with the paper to print it on (58 mm, 80 mm, A4)
// and the print dialog, which also saves it as a PDF.
class ZReportDialog : public AppDialog {
    Q_OBJECT
public:
    explicit ZReportDialog(ZReport report, QWidget* parent = nullptr);

    const ZReport& report() const { return report_; }
    QComboBox* paperChoice() const { return paper_; }
    AppButton* printButton() const { return print_; }
    ReceiptPaper paper() const;

private:
    QCoro::Task<> print();

    ZReport report_;
    QComboBox* paper_ = nullptr;
    AppButton* print_ = nullptr;
};

// The shift panel in a dialog of its own; a close shows the Z report it issued, and a past
// report chosen from its list shows as it was issued.
class ShiftPanelDialog : public AppDialog {
    Q_OBJECT
public:
    explicit ShiftPanelDialog(std::shared_ptr<ShiftDatasource> datasource, ShiftPanel::Verification verify = {},
                              QWidget* parent = nullptr);
    ~ShiftPanelDialog() override;

    ShiftPanel* panel() const { return panel_; }
    // The Z report shown after the last close or the last choice from the list, while it is open.
    ZReportDialog* reportDialog() const { return report_; }

private:
    QCoro::Task<> showReport(ZReport report);

    std::shared_ptr<ShiftCubit> cubit_;
    ShiftPanel* panel_ = nullptr;
    QPointer<ZReportDialog> report_;
};

// Opens the shift panel over the window and waits until it closes.
QCoro::Task<> showShiftPanel(QWidget* parent, std::shared_ptr<ShiftDatasource> datasource);

}  // namespace shifts
