#pragma once

#include "core/utils/scale_code.h"

#include <QString>

// What a field that takes scans says when it refuses a scale's label.
namespace ScaleLabelText {

QString refusal(ScaleCode::Found::Refusal refusal, const QString& code, const QString& item);

}  // namespace ScaleLabelText
