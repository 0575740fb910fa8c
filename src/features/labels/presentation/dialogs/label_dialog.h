#pragma once

#include "core/dialogs/app_dialog.h"
#include "core/navigation/label_requests.h"
#include "features/labels/domain/entities/label_layout.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

class AppLabel;
class QComboBox;
class QLineEdit;
class QListWidget;
class QDoubleSpinBox;
class QGridLayout;
class QPushButton;
class QSpinBox;
class QTimer;
class QWidget;

namespace labels {

class LabelCubit;
class LabelDatasource;
struct ProductMatch;
class LabelPreview;

// Chooses the labels and prints them: the products with a number of labels each (found by
// name, barcode or SKU one by one or all found at once, a whole category, or given by the
// page that opened it), in-store codes for those
// without a barcode, the layout (A4 sheets with their grid and margins, or a roll's label
// size), a preview of the first page, and Print or Save as PDF.
class LabelDialog : public AppDialog {
    Q_OBJECT
public:
    explicit LabelDialog(QList<LabelRequest> requests, QWidget* parent = nullptr);
    ~LabelDialog() override;

    // Opens the dialog and completes once it has closed.
    static QCoro::Task<> show(QWidget* context, QList<LabelRequest> requests);

    // The choices of the layout box, in order: the built-in layouts, then another grid on A4
    // and a roll of another size.
    enum Choice { sheet3x8, sheet4x10, roll38x25, roll50x30, otherSheet, otherRoll };
    LabelLayout layout() const;
    std::shared_ptr<LabelCubit> cubit() const { return cubit_; }

    QLineEdit* searchField() const { return search_; }
    // The products found, best first; a click adds one.
    QListWidget* resultsList() const { return results_; }
    // The search text the results shown answer.
    QString resultsFor() const { return resultsFor_; }
    // How many labels "Add all found" and "Add the category" give each product.
    enum HowMany { oneEach, stockQuantity };
    QComboBox* howManyBox() const { return howMany_; }
    QPushButton* addFoundButton() const { return addFound_; }
    QComboBox* categoryBox() const { return category_; }
    QPushButton* addCategoryButton() const { return addCategory_; }
    QList<QSpinBox*> countBoxes() const { return counts_; }
    QList<QPushButton*> removeButtons() const { return removes_; }
    QSpinBox* allCountBox() const { return allCount_; }
    QPushButton* applyAllButton() const { return applyAll_; }
    QPushButton* giveCodesButton() const { return giveCodes_; }
    AppLabel* codesLabel() const { return codesMessage_; }
    QComboBox* layoutBox() const { return layoutBox_; }
    QSpinBox* columnsBox() const { return columns_; }
    QSpinBox* rowsBox() const { return rows_; }
    QDoubleSpinBox* topMarginBox() const { return top_; }
    QDoubleSpinBox* sideMarginBox() const { return side_; }
    QDoubleSpinBox* columnGapBox() const { return columnGap_; }
    QDoubleSpinBox* rowGapBox() const { return rowGap_; }
    QDoubleSpinBox* widthBox() const { return width_; }
    QDoubleSpinBox* heightBox() const { return height_; }
    LabelPreview* preview() const { return preview_; }
    AppLabel* summaryLabel() const { return summary_; }
    AppLabel* errorLabel() const { return error_; }
    // Shown while a barcode cannot be drawn readably on the chosen layout, with what would fit.
    AppLabel* fitLabel() const { return fitMessage_; }
    QPushButton* narrowCodesButton() const { return narrowCodes_; }
    QPushButton* fewerColumnsButton() const { return fewerColumns_; }
    QPushButton* printButton() const { return print_; }
    QPushButton* savePdfButton() const { return savePdf_; }
    QPushButton* closeButton() const { return close_; }

    QCoro::Task<> printLabels();
    QCoro::Task<> saveLabels();

private:
    void render();
    void renderLines();
    void chooseLayout(int choice);
    void layoutEdited();
    void refreshPreview();
    void useFewerColumns();
    QCoro::Task<> runSearch();
    QCoro::Task<> loadCategories();
    QCoro::Task<> addCategory();
    QList<LabelRequest> requestsFor(const std::vector<ProductMatch>& products) const;

    std::shared_ptr<LabelCubit> cubit_;
    std::shared_ptr<LabelDatasource> datasource_;
    QLineEdit* search_;
    QListWidget* results_;
    AppLabel* searchMessage_;
    QComboBox* howMany_;
    QPushButton* addFound_;
    QComboBox* category_;
    QPushButton* addCategory_;
    QTimer* searchDelay_;
    std::shared_ptr<std::vector<ProductMatch>> found_;
    int searchTurn_ = 0;
    QString resultsFor_;
    QWidget* linesBox_;
    QGridLayout* lines_;
    AppLabel* empty_;
    QList<QSpinBox*> counts_;
    QList<QPushButton*> removes_;
    QSpinBox* allCount_;
    QPushButton* applyAll_;
    AppLabel* codesMessage_;
    QPushButton* giveCodes_;
    QComboBox* layoutBox_;
    QWidget* sheetFields_;
    QWidget* rollFields_;
    QSpinBox* columns_;
    QSpinBox* rows_;
    QDoubleSpinBox* top_;
    QDoubleSpinBox* side_;
    QDoubleSpinBox* columnGap_;
    QDoubleSpinBox* rowGap_;
    QDoubleSpinBox* width_;
    QDoubleSpinBox* height_;
    LabelPreview* preview_;
    AppLabel* summary_;
    AppLabel* error_;
    AppLabel* fitMessage_;
    QPushButton* narrowCodes_;
    QPushButton* fewerColumns_;
    bool useNarrowCodes_ = false;
    int columnsThatFit_ = 0;
    QPushButton* close_;
    QPushButton* savePdf_;
    QPushButton* print_;
    bool busy_ = false;
    bool filling_ = false;
    std::size_t shownLines_ = std::size_t(-1);
};

}  // namespace labels
