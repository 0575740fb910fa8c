#include "features/product/presentation/widgets/picture_copies.h"

#include "core/logger/debug_logger.h"
#include "core/widgets/small_copy_maker.h"
#include "features/product/data/datasources/product_local_datasource.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSet>

#include <algorithm>

namespace ProductPictureCopies {

namespace {

QCoro::Task<> feed(std::shared_ptr<ProductLocalDatasource> products, QPointer<SmallCopyMaker> maker, int partRows) {
    QSet<QString> seen;  // products often share a picture
    qint64 after = 0;
    try {
        for (;;) {
            auto reading = products->picturesAfter(after, partRows);
            const ProductLocalDatasource::PicturePart part = co_await reading;
            if (!maker) co_return;
            QStringList fresh;
            for (const QString& picture : part.pictures)
                if (!seen.contains(picture)) {
                    seen.insert(picture);
                    fresh << picture;
                }
            maker->add(fresh);
            if (part.end) co_return;
            after = part.last;
        }
    } catch (const std::exception& e) {
        DebugLogger::log(QStringLiteral("Picture copies: could not read the catalogue: ") +
                         QString::fromUtf8(e.what()));
    }
}

}  // namespace

SmallCopyMaker* start(std::shared_ptr<ProductLocalDatasource> products, QObject* owner, int partRows) {
    auto* maker = new SmallCopyMaker(owner);
    feed(std::move(products), maker, std::max(1, partRows));
    return maker;
}

}  // namespace ProductPictureCopies
