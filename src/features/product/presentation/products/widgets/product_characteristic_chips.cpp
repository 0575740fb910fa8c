#include "features/product/presentation/products/widgets/product_characteristic_chips.h"

#include "core/dependency_injection/service_locator.h"
#include "core/widgets/wrap_layout.h"
#include "features/characteristics/presentation/widgets/characteristic_display_value.h"
#include "features/product/data/repositories/product_repository.h"
#include "features/product/domain/usecases/save_product_with_characteristics_use_case.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QHash>
#include <QPointer>
#include <QPromise>
#include <QTimer>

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

// ---- the values of every chips view made in one turn of the event loop, in one query ----

using ValuesFuture = QFuture<std::optional<ProductCharacteristicValuesById>>;
using ValuesPromise = QPromise<std::optional<ProductCharacteristicValuesById>>;

struct PendingValues {
    QStringList productIds;
    std::shared_ptr<ProductRepository> repository;
    std::shared_ptr<ValuesPromise> promise;
};

PendingValues& pendingValues() {
    static PendingValues pending;
    return pending;
}

QCoro::Task<> runValuesLoad(PendingValues batch) {
    std::optional<ProductCharacteristicValuesById> values;
    try {
        auto future = batch.repository->getProductsCharacteristicValues(batch.productIds);
        const auto result = co_await future;
        if (result.isSuccess()) values = result.data();
    } catch (const std::exception&) {
        values.reset();  // the chips of these products show nothing
    }
    batch.promise->addResult(values);
    batch.promise->finish();
}

// A page builds its cards in one go; their chips then share one read instead of one each.
ValuesFuture valuesOf(const QString& productId) {
    PendingValues& pending = pendingValues();
    if (!pending.promise) {
        pending.repository = serviceLocator().get<ProductRepository>();
        pending.promise = std::make_shared<ValuesPromise>();
        pending.promise->start();
        QTimer::singleShot(0, [] { runValuesLoad(std::exchange(pendingValues(), PendingValues{})); });
    }
    if (!pending.productIds.contains(productId)) pending.productIds << productId;
    return pending.promise->future();
}

}  // namespace

void ProductCharacteristicChips::resetCategoryCache() {
    cache().clear();
    loadCount() = 0;
}

int ProductCharacteristicChips::categoryLoadCount() { return loadCount(); }

ProductCharacteristicChips::ProductCharacteristicChips(qint64 categoryId, QString productId, int maxChips,
                                                       QWidget* parent)
    : QWidget(parent), categoryId_(categoryId), productId_(std::move(productId)), maxChips_(maxChips) {
    flow_ = new WrapLayout(this, 6, 4);
    flow_->setContentsMargins(0, 0, 0, 0);
    setVisible(false);
    load();
}

QCoro::Task<> ProductCharacteristicChips::load() {
    QPointer<ProductCharacteristicChips> self(this);
    const QString productId = productId_;
    auto valuesFuture = valuesOf(productId);
    auto contextFuture = categoryContext(categoryId_);
    const auto context = co_await contextFuture;
    if (!self) co_return;
    QList<ProductCharacteristicValue> values;
    if (context) {
        const auto read = co_await valuesFuture;
        if (!self) co_return;
        if (read) values = read->value(productId);
    }
    QList<CharacteristicDisplayValue> shown;
    if (context) {
        for (const auto& c : context->characteristics) {
            auto value = CharacteristicDisplayValue::resolve(c, context->optionsByCharacteristicId, values);
            if (!value.isEmpty) shown << value;
        }
        std::stable_sort(shown.begin(), shown.end(), [](const auto& a, const auto& b) {
            return a.characteristic.isRequired && !b.characteristic.isRequired;
        });
        if (shown.size() > maxChips_) shown.resize(maxChips_);
        for (const auto& value : shown) {
            QWidget* chip = value.buildValueWidget(context->optionsByCharacteristicId, 1, 10, this);
            chip->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            flow_->addWidget(chip);
            texts_ << value.searchText;
        }
    }
    chips_ = int(shown.size());
    loaded_ = true;
    setVisible(chips_ > 0);
    Q_EMIT loaded();
}
