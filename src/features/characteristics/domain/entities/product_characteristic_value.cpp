/*
 * Builds a changed copy of a product's characteristic value, leaving the original untouched.
 */
#include "features/characteristics/domain/entities/product_characteristic_value.h"

ProductCharacteristicValue ProductCharacteristicValue::copyWith(
    const ProductCharacteristicValueChanges& changes) const {
    ProductCharacteristicValue copy = *this;
    if (changes.type) copy.type = *changes.type;
    if (changes.textVal) copy.textVal = changes.textVal;
    if (changes.numberVal) copy.numberVal = changes.numberVal;
    if (changes.dateVal) copy.dateVal = changes.dateVal;
    if (changes.booleanVal) copy.booleanVal = changes.booleanVal;
    // Tests whether a list was given, not whether it has entries: an empty list that is given
    // replaces the old ids.
    if (changes.optionIds) copy.optionIds = *changes.optionIds;
    return copy;
}
