#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace labels {

// Where labels go: a grid on A4 sheets, or a roll of single labels, one per page. Lengths
// in millimetres.
struct LabelLayout {
    enum class Kind { sheet, roll };
    Kind kind = Kind::sheet;
    // A sheet's grid and margins: the labels fill what the margins and gaps leave.
    int columns = 3;
    int rows = 8;
    double topMargin = 0;
    double sideMargin = 0;
    double columnGap = 0;
    double rowGap = 0;
    // A roll's label.
    double labelWidth = 38;
    double labelHeight = 25;
    // Codes too wide for their labels in their own symbology are drawn in Code 128 where
    // that fits (a scanner reads the same text).
    bool narrowCodes = false;
    // The resolution a saved PDF and the preview are drawn for: a barcode's module is a whole
    // number of these dots. Label printers print at 203 dpi or finer; the coarsest grid gives
    // even bars there, and finer printers still have nearly three dots or more a module.
    static constexpr int kDotsPerInch = 203;

    static constexpr double kA4Width = 210;
    static constexpr double kA4Height = 297;

    static LabelLayout sheet(int columns, int rows, double topMargin, double sideMargin, double columnGap = 0,
                             double rowGap = 0);
    static LabelLayout roll(double width, double height);
    // The built-in choices: 3 × 8 and 4 × 10 on A4, 38 × 25 and 50 × 30 mm rolls.
    static std::vector<LabelLayout> builtIn();

    QSizeF pageSize() const;
    int labelsPerPage() const;
    // The n-th label's place on its page, counted along the rows from the sheet's top left
    // corner (the sheet is the same paper in either language).
    QRectF labelRect(int indexOnPage) const;
    QSizeF labelSize() const;
    // Empty when the layout leaves room for labels; otherwise why not (fixed English).
    QString problem() const;

    bool operator==(const LabelLayout&) const = default;
};

// One label to print: what it shows.
struct LabelItem {
    QString productId;
    QString name;
    double price = 0;
    QString code;  // empty: the label has no barcode
    // The price as printed; empty: formatted when drawn. Filled on the user-interface thread
    // before the labels are drawn on another.
    QString priceText;
};

}  // namespace labels
