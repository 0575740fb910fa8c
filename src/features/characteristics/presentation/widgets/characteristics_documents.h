#pragma once

#include "core/documents/report_export_service.h"
#include "features/characteristics/presentation/cubit/characteristics_cubit.h"

#include <QDate>

namespace characteristics::CharacteristicsDocuments {

// One row per characteristic: name, key, type, option values, categories, products using
// it and status.
ExportSheet librarySheet(const QList<ExportedCharacteristic>& rows);
// "characteristics_<day>", or "characteristics_selected_<day>".
QString fileName(bool selectedOnly, const QDate& day);

}  // namespace characteristics::CharacteristicsDocuments
