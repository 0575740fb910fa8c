#include "features/characteristics/presentation/widgets/characteristics_documents.h"

#include "core/localization/localization.h"
#include "features/characteristics/presentation/widgets/characteristic_display_value.h"

namespace characteristics::CharacteristicsDocuments {

ExportSheet librarySheet(const QList<ExportedCharacteristic>& rows) {
    ExportSheet sheet;
    sheet.name = trKey("documents.characteristics.sheet");
    sheet.headers = {trKey("documents.characteristics.name"),       trKey("documents.characteristics.key"),
                     trKey("documents.characteristics.type"),       trKey("documents.characteristics.options"),
                     trKey("documents.characteristics.categories"), trKey("documents.characteristics.products"),
                     trKey("documents.characteristics.status")};
    sheet.kinds = {ColumnKind::text, ColumnKind::id,     ColumnKind::text, ColumnKind::text,
                   ColumnKind::text, ColumnKind::number, ColumnKind::text};
    const QString separator = QStringLiteral("; ");
    for (const ExportedCharacteristic& row : rows) {
        const Characteristic& c = row.characteristic;
        QStringList categories;
        for (const CategorySummary& category : c.assignedCategories) categories << category.name;
        sheet.rows.push_back({c.name, c.internalKey, characteristicTypeLabel(c.type), row.options.join(separator),
                              categories.join(separator), QString::number(c.productsCount),
                              trKey(c.isActive ? "characteristics.statusActive" : "characteristics.statusInactive")});
    }
    return sheet;
}

QString fileName(bool selectedOnly, const QDate& day) {
    return ReportExportService::rangeName(
        selectedOnly ? QStringLiteral("characteristics_selected") : QStringLiteral("characteristics"), day, day);
}

}  // namespace characteristics::CharacteristicsDocuments
