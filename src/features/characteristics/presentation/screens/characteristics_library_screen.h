#pragma once

#include "core/documents/document_actions.h"
#include "features/characteristics/domain/entities/characteristic.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

class AppButton;
class AppInputField;
class AppLabel;
class QAbstractButton;
class QMenu;
class QScrollArea;
class QVBoxLayout;

namespace characteristics {

class AssignmentInsightsPanel;
class BulkActionsBar;
class CharacteristicsCubit;
class LibraryCharacteristicRow;

// A rounded filter button with an icon, a label and a drop-down arrow.
class FilterPillButton : public QWidget {
    Q_OBJECT
public:
    FilterPillButton(const QString& icon, std::function<void()> onClick, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    QString label() const { return label_; }
    void setActive(bool active);
    bool isActive() const { return active_; }
    void click();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString icon_;
    QString label_;
    bool active_ = false;
    std::function<void()> onClick_;
};

// The page of the global characteristics library: statistics, search and filters, one
// page of the table with selection and bulk actions, the pager and the insights.
class CharacteristicsLibraryScreen : public QWidget {
    Q_OBJECT
public:
    // What the table card shows.
    enum class Shown { loading, error, workflow, emptyFiltered, table };

    explicit CharacteristicsLibraryScreen(std::shared_ptr<CharacteristicsCubit> cubit, QWidget* parent = nullptr);
    ~CharacteristicsLibraryScreen() override;

    std::shared_ptr<CharacteristicsCubit> cubit() const { return cubit_; }
    Shown shown() const { return shown_; }
    AppInputField* searchField() const { return search_; }
    bool isSearchPending() const { return searchTimer_.isActive(); }
    // The pause after the last keystroke before the search runs (300 ms). A new pause
    // applies to a pending search at once, counted from now.
    int searchDelay() const { return searchTimer_.interval(); }
    void setSearchDelay(int ms) { searchTimer_.setInterval(ms); }
    AppButton* addButton() const { return add_; }
    AppButton* exportButton() const { return export_; }
    QStringList statValues() const;
    FilterPillButton* typePill() const { return typePill_; }
    FilterPillButton* statusPill() const { return statusPill_; }
    FilterPillButton* categoryPill() const { return categoryPill_; }
    QAbstractButton* resetFiltersButton() const { return reset_; }
    // The menus the type and status pills open: their first entry resets that filter.
    QMenu* buildTypeMenu();
    QMenu* buildStatusMenu();
    QList<LibraryCharacteristicRow*> rows() const { return rows_; }
    BulkActionsBar* bulkBar() const { return bulkBar_; }
    AssignmentInsightsPanel* insights() const { return insights_; }
    // The pager's parts (null while it is not shown).
    QString pagerText() const;
    QList<QAbstractButton*> pageButtons() const { return pageButtons_; }
    QAbstractButton* prevButton() const { return prev_; }
    QAbstractButton* nextButton() const { return next_; }
    QAbstractButton* tryAgainButton() const { return tryAgain_; }
    QWidget* tableCardContent() const { return content_; }

    QCoro::Task<> openCategoryFilter();
    void openForm(std::optional<Characteristic> characteristic);
    void openContextMenu(const Characteristic& characteristic, QPoint globalPos);
    void _confirmDelete(const QString& id, const QString& name);
    void _confirmBulkArchive(int count);
    // Writes the characteristics the filters select (every page), or the selected ones, as
    // CSV or a workbook where the user places it.
    QCoro::Task<> exportCharacteristics(Documents::TableFormat format, bool selectedOnly);
    // The CSV/Excel menu of the header's Export (made once) and of the bulk bar's (made per press).
    QMenu* exportMenu() const { return exportMenu_; }

private:
    void render();
    void renderTableCard();
    void updateSelection();
    void _onSearchChanged(const QString& text);
    QWidget* buildTable();
    QWidget* buildPager();
    QWidget* buildBulkBar();

    std::shared_ptr<CharacteristicsCubit> cubit_;
    QTimer searchTimer_;
    QString pendingSearch_;
    Shown shown_ = Shown::loading;
    AppInputField* search_;
    AppButton* export_;
    QMenu* exportMenu_;
    AppButton* add_;
    QList<AppLabel*> statValues_;
    FilterPillButton* typePill_;
    FilterPillButton* statusPill_;
    FilterPillButton* categoryPill_;
    QAbstractButton* reset_;
    QWidget* tableCard_;
    QVBoxLayout* cardLayout_;
    QWidget* content_ = nullptr;
    QVBoxLayout* bulkHost_ = nullptr;
    BulkActionsBar* bulkBar_ = nullptr;
    QList<LibraryCharacteristicRow*> rows_;
    AppLabel* pagerText_ = nullptr;
    QList<QAbstractButton*> pageButtons_;
    QAbstractButton* prev_ = nullptr;
    QAbstractButton* next_ = nullptr;
    QAbstractButton* tryAgain_ = nullptr;
    AssignmentInsightsPanel* insights_;
    // what the table card was built from
    struct Built {
        int status = -1;
        QList<Characteristic> library;
        bool filtered = false;
        int page = 0;
        int total = -1;
        bool operator==(const Built&) const = default;
    } built_;
};

}  // namespace characteristics
