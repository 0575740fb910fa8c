#pragma once

#include "core/theme/app_theme.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace reports {

// Physical sides, also in right-to-left languages; a right column counts as numeric.
enum class ReportColumnAlign { left, right, center };

Qt::Alignment reportAlignment(ReportColumnAlign align);

// The colouring of one table row; the accent is drawn as a bar on the first cell.
struct DataRowStyle {
    ThemeColor background;
    ThemeColor accent;
};

struct ReportSelectOption {
    QString value;
    QString label;
};

struct ReportSummaryCardData {
    ReportSummaryCardData(QString label = {}, QString value = {}, QString icon = {},
                          std::optional<ThemeColor> accent = std::nullopt, bool isProtected = false)
        : label(std::move(label)),
          value(std::move(value)),
          icon(std::move(icon)),
          accent(accent),
          isProtected(isProtected) {}

    QString label;
    QString value;
    QString icon;  // material icon name; empty: no badge
    std::optional<ThemeColor> accent;
    bool isProtected = false;
};

// One column of a report table over rows of type T. The label is already translated.
template <typename T>
struct ReportTableColumn {
    QString label;
    ReportColumnAlign align = ReportColumnAlign::left;
    bool sortable = false;
    std::function<QWidget*(const T&)> cellBuilder;
};

}  // namespace reports
