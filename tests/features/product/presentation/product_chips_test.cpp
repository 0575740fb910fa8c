// A card's characteristic chips shown again for other products.

#include "core/widgets/app_label.h"
#include "features/product/presentation/widgets/product_characteristic_chips.h"

#include <QLayout>

#include <gtest/gtest.h>

namespace {

ProductCharacteristicValue textValue(const QString& characteristic, const QString& text) {
    ProductCharacteristicValue v;
    v.characteristicId = characteristic;
    v.type = CharacteristicType::text;
    v.textVal = text;
    return v;
}

ProductCharacteristicValue optionValue(const QString& characteristic, const QString& option) {
    ProductCharacteristicValue v;
    v.characteristicId = characteristic;
    v.type = CharacteristicType::selection;
    v.optionIds = {option};
    return v;
}

QList<QWidget*> chipWidgets(const ProductCharacteristicChips& chips) {
    QList<QWidget*> widgets;
    for (int i = 0; i < chips.layout()->count(); ++i) widgets << chips.layout()->itemAt(i)->widget();
    return widgets;
}

QStringList labelTexts(const ProductCharacteristicChips& chips) {
    QStringList texts;
    for (QWidget* chip : chipWidgets(chips)) {
        auto* label = qobject_cast<AppLabel*>(chip);
        texts << (label ? label->text() : QStringLiteral("<%1>").arg(chip->metaObject()->className()));
    }
    return texts;
}

TEST(CardChipsShownAgain, ChipsThatLookTheSameStayWhenShownForAnotherProductAndOthersAreMadeAnew) {
    const auto characteristic = [](QString id, QString name, CharacteristicType type, bool required) {
        Characteristic c;
        c.id = std::move(id);
        c.name = std::move(name);
        c.type = type;
        c.isRequired = required;
        return c;
    };
    const auto option = [](QString id, QString value, QString colour) {
        CharacteristicOption o;
        o.id = std::move(id);
        o.characteristicId = QStringLiteral("c2");
        o.value = std::move(value);
        o.colorHex = std::move(colour);
        return o;
    };
    const Characteristic material = characteristic("c1", "Material", CharacteristicType::text, true);
    const Characteristic colour = characteristic("c2", "Colour", CharacteristicType::selection, false);
    const CharacteristicOption red = option("o1", "Red", "FF0000");
    const CharacteristicOption blue = option("o2", "Blue", "0000FF");
    ProductCharacteristicChips::Data data;
    data.contexts.insert(1, CharacteristicsFormContext{{material, colour}, {{"c2", {red, blue}}}});
    data.values.insert("p1", {textValue("c1", "Cotton"), optionValue("c2", "o1")});
    data.values.insert("p2", {textValue("c1", "Cotton"), optionValue("c2", "o1")});  // looks the same as p1
    data.values.insert("p3", {textValue("c1", "Wool"), optionValue("c2", "o1")});    // another material
    data.values.insert("p4", {textValue("c1", "Wool"), optionValue("c2", "o2")});    // and another colour
    data.values.insert("p5", {});

    ProductCharacteristicChips chips(data, 1, "p1");
    chips.show();
    const QList<QWidget*> first = chipWidgets(chips);
    ASSERT_EQ(first.size(), 2);
    EXPECT_EQ(chips.chipTexts(), (QStringList{"cotton", "red"}));
    EXPECT_EQ(labelTexts(chips), (QStringList{"Cotton", "<QWidget>"}));

    struct Step {
        QString product;
        QStringList texts;
        QStringList labels;
        QList<bool> kept;  // each chip the same widget as before this step
    };
    const Step steps[] = {
        {"p2", {"cotton", "red"}, {"Cotton", "<QWidget>"}, {true, true}},
        {"p3", {"wool", "red"}, {"Wool", "<QWidget>"}, {false, true}},
        {"p4", {"wool", "blue"}, {"Wool", "<QWidget>"}, {true, false}},
        {"p5", {}, {}, {}},
        {"p1", {"cotton", "red"}, {"Cotton", "<QWidget>"}, {false, false}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.product.toStdString());
        const QList<QWidget*> before = chipWidgets(chips);
        chips.setProduct(data, 1, step.product);
        EXPECT_EQ(chips.productId(), step.product);
        EXPECT_EQ(chips.chipTexts(), step.texts);
        EXPECT_EQ(labelTexts(chips), step.labels);
        EXPECT_EQ(chips.isVisible(), !step.texts.isEmpty());
        const QList<QWidget*> now = chipWidgets(chips);
        ASSERT_EQ(now.size(), step.kept.size());
        for (qsizetype i = 0; i < now.size(); ++i) {
            EXPECT_EQ(before.contains(now[i]), step.kept[i]) << "chip " << i;
            EXPECT_EQ(now[i]->parentWidget(), &chips);
        }
        // a chip not kept is gone, not left behind hidden
        EXPECT_EQ(chips.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), now.size());
    }
}

}  // namespace
