#pragma once

#include "features/shifts/presentation/cubit/shift_cubit.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class AppButton;
class AppLabel;
class CustomTextField;
class QGridLayout;
class QSpinBox;
class QVBoxLayout;

namespace shifts {

// The till's shift: open it with the counted float; while it is open, its X figures, cash
// paid in and out, and the close with the drawer counted (blind when the settings say so,
// optionally note by note) that issues the Z report.
class ShiftPanel : public QWidget {
    Q_OBJECT
public:
    // Asks for the administrator's password; true when given.
    using Verification = std::function<QCoro::Task<bool>(QWidget*)>;

    explicit ShiftPanel(std::shared_ptr<ShiftCubit> cubit, Verification verify = {}, QWidget* parent = nullptr);
    ~ShiftPanel() override;

    ShiftCubit& cubit() const { return *cubit_; }
    CustomTextField* floatField() const { return float_; }
    AppButton* openButton() const { return openButton_; }
    CustomTextField* amountField() const { return amount_; }
    CustomTextField* reasonField() const { return reason_; }
    AppButton* paidInButton() const { return paidIn_; }
    AppButton* paidOutButton() const { return paidOut_; }
    CustomTextField* countedField() const { return counted_; }
    CustomTextField* noteField() const { return note_; }
    AppButton* confirmCountButton() const { return confirmCount_; }
    AppButton* closeButton() const { return close_; }
    AppButton* adminCloseButton() const { return adminClose_; }
    AppButton* denominationsButton() const { return denominationsToggle_; }
    const std::vector<QSpinBox*>& denominationCounts() const { return pieces_; }
    // The X figures as shown: label and value per row.
    std::vector<std::pair<QString, QString>> shownFigures() const;
    AppLabel* statusLabel() const { return status_; }
    AppLabel* differenceLabel() const { return difference_; }
    // The denominations offered for the money's decimals, largest first.
    static std::vector<double> denominations(int decimals);
    // The past Z reports as listed, the latest first: each one's texts and its button.
    std::vector<QStringList> shownPastReports() const;
    const std::vector<AppButton*>& pastReportButtons() const { return pastButtons_; }
    // Shows or hides the list of past reports.
    AppButton* pastReportsButton() const { return pastToggle_; }

Q_SIGNALS:
    // A close issued this report.
    void reportIssued(const shifts::ZReport& report);
    // A past report was chosen from the list, to be shown and printed again.
    void reportChosen(const shifts::ZReport& report);

private:
    void build();
    void render();
    void renderFigures(const OpenShift& open);
    void renderPastReports(const std::vector<ZReport>& reports);
    void refreshCount();
    void setDenominationsShown(bool shown);
    // The counted cash from the notes and coins entered, or what was typed while none is.
    void countPieces();
    bool expectedShown() const;
    QCoro::Task<> openShift();
    QCoro::Task<> moveCash(MovementKind kind);
    QCoro::Task<> closeShift(bool asAdministrator);

    std::shared_ptr<ShiftCubit> cubit_;
    Verification verify_;
    int shownSerial_ = 0;
    bool countConfirmed_ = false;
    QString typedBeforePieces_;

    AppLabel* status_ = nullptr;
    QWidget* closedPart_ = nullptr;
    QWidget* openPart_ = nullptr;
    CustomTextField* float_ = nullptr;
    AppButton* openButton_ = nullptr;
    QGridLayout* figures_ = nullptr;
    std::vector<std::pair<AppLabel*, AppLabel*>> figureRows_;
    CustomTextField* amount_ = nullptr;
    CustomTextField* reason_ = nullptr;
    AppButton* paidIn_ = nullptr;
    AppButton* paidOut_ = nullptr;
    CustomTextField* counted_ = nullptr;
    CustomTextField* note_ = nullptr;
    AppButton* denominationsToggle_ = nullptr;
    QWidget* denominationsPart_ = nullptr;
    std::vector<QSpinBox*> pieces_;
    std::vector<double> values_;
    AppLabel* difference_ = nullptr;
    AppButton* confirmCount_ = nullptr;
    AppButton* close_ = nullptr;
    AppButton* adminClose_ = nullptr;
    AppButton* pastToggle_ = nullptr;
    QWidget* pastPart_ = nullptr;
    AppLabel* noPastReports_ = nullptr;
    QGridLayout* past_ = nullptr;
    std::vector<std::vector<QWidget*>> pastRows_;
    std::vector<AppButton*> pastButtons_;
};

}  // namespace shifts
