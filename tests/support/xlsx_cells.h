#pragma once

#include <QString>

#include <map>

// One cell of a written workbook as a spreadsheet program reads it.
struct XlsxCell {
    QString text;         // a text cell's text; a number's digits as stored
    bool number = false;  // a numeric cell (dates are numbers with a date format)
    double value = 0;
    QString format;  // the cell's number format code ("yyyy-mm-dd", "0.00"), empty for General
};

// One sheet of a workbook read back from its file (unzip and the sheet's XML).
struct XlsxSheet {
    bool rightToLeft = false;
    std::map<QString, XlsxCell> cells;  // by reference, "A1"

    // The cell at ref, an empty one when there is none.
    XlsxCell at(const QString& ref) const;
    QString text(const QString& ref) const { return at(ref).text; }
    bool isDate(const QString& ref) const;
};

// sheet counts from 1, in the workbook's order.
XlsxSheet readXlsxSheet(const QString& path, int sheet = 1);
