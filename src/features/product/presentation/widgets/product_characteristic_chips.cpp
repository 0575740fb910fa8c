#include "features/product/presentation/widgets/product_characteristic_chips.h"

#include "core/dependency_injection/service_locator.h"
#include "core/widgets/wrap_layout.h"
#include "features/characteristics/presentation/widgets/characteristic_display_value.h"
#include "features/product/data/datasources/product_local_datasource.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QPromise>

#include <algorithm>

namespace {

using ContextFuture = QFuture<std::optional<CharacteristicsFormContext>>;

QHash<qint64, ContextFuture>& cache() {
    static QHash<qint64, ContextFuture> entries;
    return entries;
}

int& loadCount() {
    static int count = 0;
    return count;
}

QCoro::Task<> runCategoryLoad(std::shared_ptr<SaveProductWithCharacteristicsUseCase> useCase, qint64 categoryId,
                              std::shared_ptr<QPromise<std::optional<CharacteristicsFormContext>>> promise) {
    std::optional<CharacteristicsFormContext> result;
    try {
        auto task = useCase->loadCharacteristicsForCategory(categoryId);
        result = co_await task;
    } catch (const std::exception&) {
        result.reset();  // a failed entry stays: the chips of this category show nothing
    }
    promise->addResult(result);
    promise->finish();
}

ContextFuture categoryContext(qint64 categoryId) {
    auto& entries = cache();
    const auto found = entries.constFind(categoryId);
    if (found != entries.constEnd()) return *found;
    auto promise = std::make_shared<QPromise<std::optional<CharacteristicsFormContext>>>();
    promise->start();
    ContextFuture future = promise->future();
    entries.insert(categoryId, future);
    ++loadCount();
    runCategoryLoad(serviceLocator().get<SaveProductWithCharacteristicsUseCase>(), categoryId, promise);
    return future;
}

}  // namespace

void ProductCharacteristicChips::resetCategoryCache() {
    cache().clear();
    loadCount() = 0;
}

int ProductCharacteristicChips::categoryLoadCount() { return loadCount(); }

QCoro::Task<ProductCharacteristicChips::Data> ProductCharacteristicChips::load(QList<ProductModel> products) {
    QStringList productIds;
    QList<qint64> categoryIds;
    for (const ProductModel& product : products) {
        productIds << product.id;
        if (!categoryIds.contains(product.categoryId)) categoryIds << product.categoryId;
    }
    // started before any wait, so that the values and a category's first read overlap
    auto values = serviceLocator().get<ProductLocalDatasource>()->getProductsCharacteristicValues(productIds);
    QList<ContextFuture> contexts;
    for (qint64 categoryId : categoryIds) contexts << categoryContext(categoryId);

    Data data;
    for (qsizetype i = 0; i < categoryIds.size(); ++i) data.contexts.insert(categoryIds[i], co_await contexts[i]);
    try {
        const auto read = co_await values;
        if (read.isSuccess()) data.values = read.data();
    } catch (const std::exception&) {
        // the chips of these products show nothing
    }
    co_return data;
}

ProductCharacteristicChips::ProductCharacteristicChips(const Data& data, qint64 categoryId, QString productId,
                                                       int maxChips, QWidget* parent)
    : QWidget(parent), flow_(new WrapLayout(this, 6, 4)), maxChips_(maxChips) {
    flow_->setContentsMargins(0, 0, 0, 0);
    setProduct(data, categoryId, std::move(productId));
}

void ProductCharacteristicChips::setProduct(const Data& data, qint64 categoryId, QString productId) {
    productId_ = std::move(productId);
    QList<CharacteristicDisplayValue> shown;
    QStringList keys;
    const auto context = data.contexts.value(categoryId);
    if (context) {
        const QList<ProductCharacteristicValue> values = data.values.value(productId_);
        for (const auto& c : context->characteristics) {
            auto value = CharacteristicDisplayValue::resolve(c, context->optionsByCharacteristicId, values);
            if (!value.isEmpty) shown << value;
        }
        std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
            return a.characteristic.isRequired && !b.characteristic.isRequired;
        });
        if (shown.size() > maxChips_) shown.resize(maxChips_);
        for (const auto& value : shown) keys << value.widgetKey(context->optionsByCharacteristicId);
    }
    texts_.clear();
    for (const auto& value : shown) texts_ << value.searchText;
    // Making chips is most of what showing a card for another product costs: chips that
    // look the same are kept.
    if (keys != keys_) {
        QHash<QString, QList<QWidget*>> made;
        for (qsizetype i = 0; QLayoutItem* item = flow_->takeAt(0); ++i) {
            if (QWidget* chip = item->widget()) made[keys_.value(i)] << chip;
            delete item;
        }
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QList<QWidget*>& same = made[keys[i]];
            QWidget* chip = same.isEmpty() ? nullptr : same.takeFirst();
            if (!chip) {
                chip = shown[i].buildValueWidget(context->optionsByCharacteristicId, 1, 10, this);
                chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            }
            flow_->addWidget(chip);
        }
        for (const QList<QWidget*>& left : std::as_const(made)) qDeleteAll(left);
        keys_ = keys;
    }
    setVisible(!texts_.isEmpty());
}
