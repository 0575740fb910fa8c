#include "core/documents/document_texts.h"

#include "core/localization/localization.h"

namespace Documents {

QString valueText(const QString& stored) {
    const QString key = QStringLiteral("documents.values.") + stored.trimmed().toLower();
    return Localization::instance().hasKey(key) ? trKey(key) : stored;
}

}  // namespace Documents
