#include "features/characteristics/presentation/widgets/characteristic_form_logic.h"

#include "core/localization/localization.h"

#include <QDateTime>

namespace characteristics {

std::optional<QString> CharacteristicFormLogic::validateName(const QString& name) {
    if (name.trimmed().isEmpty()) return trKey("characteristics.library.nameRequired");
    return std::nullopt;
}

Characteristic CharacteristicFormLogic::buildCharacteristic(const std::optional<Characteristic>& edited,
                                                            const QString& internalId, bool isActive,
                                                            const QString& name, CharacteristicType type) {
    Characteristic c;
    c.id = edited ? edited->id : QString::number(QDateTime::currentMSecsSinceEpoch());
    const QString key = internalId.trimmed();
    c.internalKey =
        key.isEmpty() ? QStringLiteral("ATTR_") + QString::number(QDateTime::currentMSecsSinceEpoch()) : key;
    c.name = name.trimmed();
    c.type = type;
    c.categoriesCount = edited ? edited->categoriesCount : 0;
    c.productsCount = edited ? edited->productsCount : 0;
    c.isActive = isActive;
    c.isRequired = false;
    c.posVisible = false;
    c.isHidden = false;
    if (edited && type == CharacteristicType::number) c.unitId = edited->unitId;
    c.displayOrder = 0;
    c.optionsCount = 0;
    return c;
}

}  // namespace characteristics
