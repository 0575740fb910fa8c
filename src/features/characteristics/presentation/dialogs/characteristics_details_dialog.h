#pragma once

#include "core/dialogs/app_dialog.h"
#include "features/characteristics/presentation/widgets/characteristics_summary_card.h"

#include <QCoro/QCoroTask>
#include <QTimer>

class AppInputField;
class AppLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

// Every characteristic value of one product, searchable by name or value and filtered by
// requirement, fill state and type. It changes no data.
class CharacteristicsDetailsDialog : public AppDialog {
    Q_OBJECT
public:
    enum class TypeFilter { all, text, number, boolean, selection, date };
    enum class ValueFilter { all, required, optional, filled, empty };

    CharacteristicsDetailsDialog(CharacteristicsSummaryCard::Inputs inputs, QWidget* parent = nullptr);

    static QCoro::Task<> show(QWidget* context, CharacteristicsSummaryCard::Inputs inputs);
    static QSize sizeFor(const QSize& window);

    // The values that pass the query and both filters, in order.
    QList<CharacteristicDisplayValue> filtered() const;
    void setQuery(const QString& text);  // applied at once (the field debounces)
    void setValueFilter(ValueFilter filter);
    void setTypeFilter(TypeFilter filter);
    void resetFilters();

    AppInputField* searchField() const { return search_; }
    QString footerText() const;
    int shownRows() const { return shownRows_; }
    QAbstractButton* clearFiltersButton() const { return clearButton_; }

protected:
    QSize cardSizeFor(const QSize& windowSize) const override;

private:
    void rebuild();

    CharacteristicsSummaryCard::Inputs inputs_;
    QList<CharacteristicDisplayValue> resolved_;
    QString query_;
    ValueFilter valueFilter_ = ValueFilter::all;
    TypeFilter typeFilter_ = TypeFilter::all;
    QTimer debounce_;
    AppInputField* search_ = nullptr;
    QToolButton* valueButton_ = nullptr;
    QToolButton* typeButton_ = nullptr;
    QScrollArea* body_ = nullptr;
    AppLabel* footer_ = nullptr;
    AppLabel* footerStats_ = nullptr;
    QAbstractButton* clearButton_ = nullptr;
    int shownRows_ = 0;
};
