#pragma once

#include "core/widgets/app_button.h"
#include "features/shifts/presentation/widgets/shift_summary_card.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class HomeCubit;
class QMenu;
class QScrollArea;

namespace shifts {
class ShiftCubit;
}  // namespace shifts

namespace dashboard {

class DashboardCubit;
struct QuickAction;

// The home page: the day's figures, the week's charts, best sellers, insights, low stock
// and the latest sales and receipts, with shortcuts into the other pages. It owns its
// state holder, starts a load at once and closes the holder when it goes.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    explicit DashboardScreen(std::shared_ptr<HomeCubit> home, QWidget* parent = nullptr);
    ~DashboardScreen() override;

    DashboardCubit* cubit() const { return cubit_.get(); }
    // Below 1000 the sections stack.
    static bool isNarrow(int width) { return width < 1000; }
    // The header's "Thursday, 17/12/2026" in the display language, the date kept whole.
    static QString todayText(const QDate& day);
    bool isNarrowLayout() const { return narrow_; }
    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }
    SecondaryButton* refreshButton() const { return refresh_; }
    SecondaryButton* exportButton() const { return export_; }
    QWidget* errorBanner() const { return banner_; }
    // The till's shift, when the shifts are registered.
    shifts::ShiftSummaryCard* shiftCard() const { return shiftCard_; }

    void quickAction(const QuickAction& action);

    enum class ExportFormat { pdf, excel };
    // Asks the administrator password (which also unlocks the masked figures), then offers
    // PDF and Excel under the button.
    QCoro::Task<> handleExport();
    // Writes what the page shows now where the user places it; true once written.
    QCoro::Task<bool> exportAs(ExportFormat format);
    // The menu the last granted export opened, if it is still there.
    QMenu* exportMenu() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    QCoro::Task<> openShiftPanel();

    std::shared_ptr<HomeCubit> home_;
    std::shared_ptr<DashboardCubit> cubit_;
    QScrollArea* scroll_;
    QPointer<QWidget> content_;
    QHash<QString, int> sideways_;  // the tables' sideways positions, by table name
    int down_ = 0;                  // the page's own position, down
    bool restoring_ = false;        // a new page's positions are not yet put back
    QPointer<SecondaryButton> refresh_;
    QPointer<SecondaryButton> export_;
    QPointer<QWidget> banner_;
    QPointer<QMenu> exportMenu_;
    std::shared_ptr<shifts::ShiftCubit> shift_;
    QPointer<shifts::ShiftSummaryCard> shiftCard_;
    bool narrow_ = false;
    bool exporting_ = false;
    bool dataMarked_ = false;
    bool homeMarked_ = false;
};

}  // namespace dashboard
