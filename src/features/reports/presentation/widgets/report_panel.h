#pragma once

#include "core/widgets/decorated_box.h"

namespace reports {

// The outlined panel every block of a report sits in.
DecoratedBox* makeReportPanel(QWidget* parent = nullptr, qreal radius = 8);

}  // namespace reports
