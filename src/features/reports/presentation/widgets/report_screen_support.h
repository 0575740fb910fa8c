#pragma once

#include "core/theme/app_theme.h"

#include "core/widgets/painted_label.h"

#include <QString>

#include <cstdint>

namespace reports {

// Pages of 20 rows for a total, at least 1 and at most 999999.
int reportTotalPages(std::int64_t total, int pageSize = 20);
// A percentage with one decimal and "%": 12.34 -> "12.3%".
QString reportPercentText(double value);
// How long an export or print failure stays on screen.
constexpr int kReportErrorSnackMs = 4000;
// Tells the user why an export failed; nothing when `failure` is empty.
void showReportExportFailure(QWidget* screen, const QString& failure);

// A small round dot in a colour followed by its label in the muted colour.
class ReportLegendDot : public PaintedLabel {
    Q_OBJECT
public:
    ReportLegendDot(const ThemeColor& color, const QString& label, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeColor color_;
};

}  // namespace reports
