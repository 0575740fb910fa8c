/*
 * Loads the characteristics a product form needs and saves the product together with their values,
 * as coroutines over the product data source and the characteristics repository. Loading reads the
 * characteristics assigned to a category, then their options, and when editing also matches the
 * product's stored values to them. Creating and updating both run through save(), which has the
 * input checked before it writes: required values first, then the SKU, then the barcode. A
 * rejected input comes back as an outcome of its own type, and nothing is written for it.
 */
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"

#include "core/logger/debug_logger.h"
#include "features/characteristics/domain/repositories/characteristics_repository.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/domain/validators/product_characteristic_form_validator.h"

#include <QCoro/QCoroFuture>
#include <QHash>
#include <QLocale>

#include <vector>

namespace {

const QString kLogPrefix = QStringLiteral("SaveProductWithCharacteristicsUseCase");

QString listText(const QStringList& entries) {
    return QLatin1Char('[') + entries.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Keeps an absent text apart from an empty one: the first logs as null, the second as nothing.
QString orNull(const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); }

// Reals as the log has always shown them: whole numbers keep a ".0".
QString numberText(double value) {
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 5 becomes 5.0, while 2.5 and 1e+20 stay as they are. The check for n leaves inf and nan
    // alone.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')) && !text.contains(QLatin1Char('n')))
        text += QStringLiteral(".0");
    return text;
}

// One value for the log, with all its parts whatever its type. A value of characteristic 7 that
// holds only the number 5 reads 7=text:null,num:5.0,date:null,bool:null,opts:[].
QString valueText(const ProductCharacteristicValue& v) {
    return v.characteristicId + QStringLiteral("=text:") + orNull(v.textVal) + QStringLiteral(",num:") +
           (v.numberVal ? numberText(*v.numberVal) : QStringLiteral("null")) + QStringLiteral(",date:") +
           orNull(v.dateVal) + QStringLiteral(",bool:") +
           (v.booleanVal ? (*v.booleanVal ? QStringLiteral("true") : QStringLiteral("false"))
                         : QStringLiteral("null")) +
           QStringLiteral(",opts:") + listText(v.optionIds);
}

// Characteristics whose type has no options get no key in the map. The repository comes in by
// value so that the coroutine frame keeps it alive while requests are pending.
QCoro::Task<OptionsByCharacteristicId> loadOptionsFor(std::shared_ptr<CharacteristicsRepository> repository,
                                                      QList<Characteristic> characteristics) {
    QList<Characteristic> selectable;
    for (const auto& c : characteristics)
        if (characteristicTypeHasOptions(c.type)) selectable.append(c);
    OptionsByCharacteristicId options;
    if (selectable.isEmpty()) co_return options;

    // Tasks start at once, so every request is queued before the first is awaited.
    std::vector<QCoro::Task<QList<CharacteristicOption>>> requests;
    requests.reserve(static_cast<std::size_t>(selectable.size()));
    for (const auto& c : selectable) requests.push_back(repository->getCharacteristicOptions(c.id));
    // requests[i] belongs to selectable[i], so awaiting in list order pairs each answer with its
    // id, whichever request finishes first. An empty answer still gets a key.
    for (qsizetype i = 0; i < selectable.size(); ++i)
        options.insert(selectable[i].id, co_await std::move(requests[static_cast<std::size_t>(i)]));
    co_return options;
}

}  // namespace

SaveProductWithCharacteristicsUseCase::SaveProductWithCharacteristicsUseCase(
    std::shared_ptr<ProductLocalDatasource> products, std::shared_ptr<CharacteristicsRepository> characteristics)
    : products_(std::move(products)), characteristics_(std::move(characteristics)) {}

QCoro::Task<CharacteristicsFormContext> SaveProductWithCharacteristicsUseCase::loadCharacteristicsForCategory(
    qint64 categoryId) {
    // A copy in the coroutine frame keeps the repository alive, and the code after a co_await then
    // needs no member of this object.
    auto characteristics = characteristics_;
    CharacteristicsFormContext context;
    context.characteristics = co_await characteristics->getAssignedCharacteristics(QString::number(categoryId));
    context.optionsByCharacteristicId = co_await loadOptionsFor(characteristics, context.characteristics);
    co_return context;
}

QCoro::Task<ProductCharacteristicsEditContext>
SaveProductWithCharacteristicsUseCase::loadExistingProductCharacteristics(qint64 categoryId, QString productId) {
    auto characteristics = characteristics_;
    auto products = products_;
    const QString category = QString::number(categoryId);
    DebugLogger::log(kLogPrefix + QStringLiteral(".loadExistingProductCharacteristics: START categoryId=") + category +
                     QStringLiteral(", productId=") + productId);

    const QList<Characteristic> assigned = co_await characteristics->getAssignedCharacteristics(category);
    QStringList assignedEntries;
    for (const auto& c : assigned) assignedEntries << c.id + QLatin1Char(':') + c.name;
    DebugLogger::log(kLogPrefix + QStringLiteral(": getAssignedCharacteristics(categoryId=") + category +
                     QStringLiteral(") returned ") + QString::number(assigned.size()) + QStringLiteral(" rows (") +
                     listText(assignedEntries) + QLatin1Char(')'));

    const auto result = co_await products->getProductCharacteristicValues(productId);
    const QString resultText = result.isSuccess() ? QStringLiteral("Success(%1 values)").arg(result.data().size())
                                                  : QStringLiteral("Failure(%1)").arg(result.error().message);
    DebugLogger::log(kLogPrefix + QStringLiteral(": getProductCharacteristicValues(productId=") + productId +
                     QStringLiteral(") => ") + resultText);
    // A failed read counts as no stored values: the form still gets its characteristics and
    // options, and the error shows only in the log.
    const QList<ProductCharacteristicValue> stored =
        result.isSuccess() ? result.data() : QList<ProductCharacteristicValue>{};

    QStringList storedIds;
    for (const auto& v : stored) storedIds << v.characteristicId;
    DebugLogger::log(kLogPrefix + QStringLiteral(": stored raw values count=") + QString::number(stored.size()) +
                     QStringLiteral(" (") + listText(storedIds) + QLatin1Char(')'));

    // If a characteristic id is stored twice, the later entry replaces the earlier one.
    QHash<QString, ProductCharacteristicValue> byCharacteristic;
    for (const auto& v : stored) byCharacteristic.insert(v.characteristicId, v);
    QList<ProductCharacteristicValue> typed;
    // Walking the assigned list sets the order of the result and drops values whose characteristic
    // is not assigned to this category. With 3 and 5 assigned and values stored for 5 and 9, only
    // the value for 5 remains.
    for (const auto& c : assigned) {
        const auto it = byCharacteristic.constFind(c.id);
        if (it == byCharacteristic.constEnd()) continue;
        ProductCharacteristicValue value = *it;
        value.type = c.type;
        typed.append(std::move(value));
    }
    QStringList typedEntries;
    for (const auto& v : typed) typedEntries << valueText(v);
    DebugLogger::log(kLogPrefix + QStringLiteral(": after cross-referencing against characteristics, typedValues=") +
                     QString::number(typed.size()) + QStringLiteral(" (") + listText(typedEntries) + QLatin1Char(')'));

    const OptionsByCharacteristicId options = co_await loadOptionsFor(characteristics, assigned);
    QStringList optionKeys;  // in the order the characteristics are assigned
    // The map is sorted by id, so the keys are collected by walking the assigned list instead.
    for (const auto& c : assigned)
        if (options.contains(c.id) && !optionKeys.contains(c.id)) optionKeys << c.id;
    DebugLogger::log(kLogPrefix + QStringLiteral(": DONE, optionKeys=") + listText(optionKeys));

    ProductCharacteristicsEditContext context;
    context.characteristics = assigned;
    context.optionsByCharacteristicId = options;
    context.values = typed;
    co_return context;
}

// Answers either a rejecting outcome or PreSaveReady for save(). The checks stop at the first that
// fails, so a product with both codes taken reports only the SKU.
QCoro::Task<SaveProductWithCharacteristicsUseCase::PreSaveResult>
SaveProductWithCharacteristicsUseCase::validateAndBuildFinalProduct(QList<Characteristic> assigned,
                                                                    QList<ProductCharacteristicValue> values,
                                                                    ProductModel product) {
    auto products = products_;
    // This check needs no lookup, so it comes first and spares the two below when a required value
    // is missing.
    const auto errors = ProductCharacteristicFormValidator::validateRequired(assigned, values);
    if (!errors.isEmpty()) co_return SaveProductOutcome{SaveProductValidationFailure{errors}};

    ProductModel finalProduct = product.copyWith(values);

    const QString sku = finalProduct.sku.trimmed();
    // The && skips the lookup for a blank SKU, so products without one don't conflict with each
    // other.
    if (!sku.isEmpty() && co_await products->isSkuTaken(sku, finalProduct.id))
        co_return SaveProductOutcome{SaveProductSkuConflict{}};

    const QString barcode = finalProduct.barcode.value_or(QString()).trimmed();
    if (!barcode.isEmpty() && co_await products->isBarcodeTaken(barcode, finalProduct.id))
        co_return SaveProductOutcome{SaveProductBarcodeConflict{}};

    // The ids of all assigned characteristics, also of those left without a value.
    QStringList assignedIds;
    for (const auto& c : assigned) assignedIds << c.id;
    co_return PreSaveReady{std::move(finalProduct), std::move(assignedIds)};
}

QCoro::Task<SaveProductOutcome> SaveProductWithCharacteristicsUseCase::save(bool create, QList<Characteristic> assigned,
                                                                            QList<ProductCharacteristicValue> values,
                                                                            ProductModel product) {
    auto products = products_;
    // The form leaves a new product's SKU empty only when codes are given automatically.
    if (create && product.sku.trimmed().isEmpty()) {
        // Filled in before the checks, so the generated SKU goes through the same conflict lookup
        // as a typed one and is part of the product returned.
        auto next = products->nextFreeSku();
        product.sku = co_await next;
    }
    PreSaveResult prepared =
        co_await validateAndBuildFinalProduct(std::move(assigned), std::move(values), std::move(product));
    if (auto* rejected = std::get_if<SaveProductOutcome>(&prepared)) co_return std::move(*rejected);
    auto& ready = std::get<PreSaveReady>(prepared);

    if (create) {
        // ready.product is passed without a move because the success outcome below still needs it.
        const auto result = co_await products->addProduct(ready.product, ready.assignedIds);
        if (result.isFailure()) co_return SaveProductFailure{result.error().message};
    } else {
        const auto result = co_await products->updateProduct(ready.product, ready.assignedIds);
        if (result.isFailure()) co_return SaveProductFailure{result.error().message};
    }
    co_return SaveProductSuccess{std::move(ready.product)};
}

QCoro::Task<SaveProductOutcome> SaveProductWithCharacteristicsUseCase::createProduct(
    QList<Characteristic> assigned, QList<ProductCharacteristicValue> values, ProductModel product) {
    co_return co_await save(true, std::move(assigned), std::move(values), std::move(product));
}

// A blank SKU stays blank here, as save() fills one in only when creating.
QCoro::Task<SaveProductOutcome> SaveProductWithCharacteristicsUseCase::updateProduct(
    QList<Characteristic> assigned, QList<ProductCharacteristicValue> values, ProductModel product) {
    co_return co_await save(false, std::move(assigned), std::move(values), std::move(product));
}
