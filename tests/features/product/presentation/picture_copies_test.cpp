#include "features/product/presentation/widgets/picture_copies.h"
#include "../catalog_fixture.h"
#include "core/widgets/small_copy_maker.h"
#include "core/widgets/thumbnail_files.h"
#include "support/test_env.h"

#include <QCoro/QCoroFuture>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QObject>

#include <memory>

namespace {

class PictureCopies : public CatalogFixture {
protected:
    QString photo(const QString& name, QColor color) {
        QImage image(QSize(800, 600), QImage::Format_RGB32);
        image.fill(color);
        const QString path = QDir(db.folder()).filePath(name);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
    void productWith(int n, const QString& picture) {
        const std::string id = "p" + std::to_string(n);
        insertProduct(id, "Product " + std::to_string(n), "SKU-" + std::to_string(n), 1, 1, 0, 0,
                      "2026-01-01T00:00:00");
        db.exec("UPDATE products SET image_url = " +
                (picture.isNull() ? std::string("NULL") : "'" + picture.toStdString() + "'") + " WHERE id = '" + id +
                "'");
    }
    static QDateTime writtenAt(const QString& picture) {
        return QFileInfo(ThumbnailFiles::pathFor(picture)).lastModified();
    }

    QObject owner;
};

TEST_F(PictureCopies, EachPictureGetsItsCopyOnceAndABrokenOrVanishedOneStopsNoOther) {
    QStringList good;
    for (int i = 0; i < 5; ++i) good << photo(QStringLiteral("photo%1.jpg").arg(i), QColor::fromHsv(i * 60, 200, 200));
    const QString broken = QDir(db.folder()).filePath(QStringLiteral("broken.jpg"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    const QString vanished = QDir(db.folder()).filePath(QStringLiteral("vanished.jpg"));
    // the broken and vanished ones first, pictures shared between products, products without
    int n = 0;
    productWith(n++, broken);
    productWith(n++, vanished);
    for (const QString& picture : good) {
        productWith(n++, picture);
        productWith(n++, picture);
        productWith(n++, QString());
        productWith(n++, QStringLiteral(""));
    }

    // parts of three products: the catalogue is read in several
    SmallCopyMaker* maker = ProductPictureCopies::start(datasource, &owner, 3);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return maker->madeCount() + maker->failedCount() == 7 && maker->isIdle(); }));
    EXPECT_EQ(maker->madeCount(), 5);
    EXPECT_EQ(maker->failedCount(), 2);
    QList<QDateTime> written;
    for (const QString& picture : good) {
        ASSERT_TRUE(QFileInfo::exists(ThumbnailFiles::pathFor(picture))) << picture.toStdString();
        const QImage copy(ThumbnailFiles::pathFor(picture));
        EXPECT_EQ(std::max(copy.width(), copy.height()), ThumbnailFiles::kSide);
        written << writtenAt(picture);
    }

    // the next start finds them made: nothing is read or written again
    bool idle = false;
    SmallCopyMaker* again = ProductPictureCopies::start(datasource, &owner, 3);
    QObject::connect(again, &SmallCopyMaker::idle, &owner, [&] { idle = true; });
    ASSERT_TRUE(TestEnv::waitUntil([&] { return idle && again->isIdle(); }));
    EXPECT_EQ(again->madeCount(), 0);
    for (int i = 0; i < good.size(); ++i) EXPECT_EQ(writtenAt(good[i]), written[i]);
}

TEST_F(PictureCopies, AWriteGoesBeforeTheRestOfTheCataloguesRead) {
    constexpr int kProducts = 40;
    for (int n = 0; n < kProducts; ++n)
        productWith(n, photo(QStringLiteral("p%1.jpg").arg(n), QColor::fromHsv(n * 9, 200, 200)));
    // one product a part: forty reads of the worker, each behind whatever else waits for it
    SmallCopyMaker* maker = ProductPictureCopies::start(datasource, &owner, 1);
    auto added =
        datasource->addProduct(product(QStringLiteral("sold"), QStringLiteral("NEW-1"), QStringLiteral("New")), {});
    ASSERT_TRUE(TestEnv::waitUntil([&] { return added.isFinished(); }));
    EXPECT_TRUE(added.result().isSuccess());
    EXPECT_LT(maker->addedCount(), kProducts);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return maker->madeCount() == kProducts && maker->isIdle(); }));
}

}  // namespace
