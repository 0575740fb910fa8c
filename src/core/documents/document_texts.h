#pragma once

#include <QString>

namespace Documents {

// A stored value ("cash", "completed", "pending") in the reader's language for printed
// documents; a value without a translation stays as stored.
QString valueText(const QString& stored);

}  // namespace Documents
