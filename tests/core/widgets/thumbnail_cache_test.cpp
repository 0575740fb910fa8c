#include "core/widgets/kit_test_helpers.h"
#include "core/widgets/thumbnail_cache.h"
#include "core/widgets/thumbnail_view.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace KitTest;

namespace {

class Thumbnails : public ::testing::Test {
protected:
    Thumbnails() { ThumbnailCache::instance().clear(); }
    ~Thumbnails() override {
        ThumbnailCache::instance().setLimitBytes(48LL * 1024 * 1024);
        ThumbnailCache::instance().clear();
    }
    QString picture(const QString& name, QSize size, QColor color = QColor(0x33, 0x66, 0xcc)) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        const QString path = QDir(dir.path()).filePath(name);
        image.save(path);
        return path;
    }
    static bool waitSettled(ThumbnailView* view) {
        return TestEnv::waitUntil([view] { return view->isSettled(); });
    }

    QTemporaryDir dir;
};

TEST_F(Thumbnails, DecodesScaledDownToFitAndNeverEnlarged) {
    struct Case {
        QSize file;
        QSize box;
        QSize expected;
    };
    const Case cases[] = {{{4000, 3000}, {96, 96}, {96, 72}},
                          {{300, 400}, {96, 96}, {72, 96}},
                          {{40, 30}, {96, 96}, {40, 30}},
                          {{500, 100}, {64, 96}, {64, 12}}};
    int i = 0;
    for (const Case& c : cases) {
        const QString path = picture(QStringLiteral("p%1.jpg").arg(i++), c.file);
        EXPECT_EQ(ThumbnailCache::decode(path, c.box).size(), c.expected) << c.file.width() << "x" << c.file.height();
    }
    EXPECT_TRUE(ThumbnailCache::decode(QDir(dir.path()).filePath("missing.jpg"), {96, 96}).isNull());
    EXPECT_EQ(ThumbnailCache::bucket(QSize(40, 90)), QSize(64, 96));
}

TEST_F(Thumbnails, ViewsShowTheFallbackUntilReadyAndShareOneDecode) {
    const QString path = picture(QStringLiteral("camera.jpg"), QSize(4000, 3000));
    Window window(QSize(400, 200));
    auto* first = new ThumbnailView(8, window.get());
    auto* second = new ThumbnailView(8, window.get());
    for (auto* view : {first, second}) {
        view->setGeometry(0, 0, 120, 90);
        view->setFallbackIcon(QStringLiteral("inventory_2"), 36, &AppThemeColors::primary);
        view->show();
    }
    first->setPath(path);
    second->setPath(path);
    EXPECT_FALSE(first->hasPicture());  // decoding never happens within the call
    ASSERT_TRUE(waitSettled(first));
    ASSERT_TRUE(waitSettled(second));
    EXPECT_TRUE(first->hasPicture());
    EXPECT_TRUE(second->hasPicture());
    EXPECT_EQ(ThumbnailCache::instance().decodeCount(), 1);

    // a later view of the same size is answered from the cache at once
    auto* third = new ThumbnailView(8, window.get());
    third->setGeometry(0, 0, 120, 90);
    third->show();
    third->setPath(path);
    EXPECT_TRUE(third->hasPicture());
    EXPECT_EQ(ThumbnailCache::instance().decodeCount(), 1);
}

TEST_F(Thumbnails, AnUnreadableFileSettlesOnTheFallback) {
    const QString path = QDir(dir.path()).filePath(QStringLiteral("broken.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    Window window(QSize(200, 200));
    auto* view = new ThumbnailView(8, window.get());
    view->setGeometry(0, 0, 48, 48);
    view->show();
    view->setPath(path);
    ASSERT_TRUE(waitSettled(view));
    EXPECT_FALSE(view->hasPicture());
}

TEST_F(Thumbnails, ADroppedRequestIsNotCalledAndTheCacheStaysWithinItsBound) {
    ThumbnailCache& cache = ThumbnailCache::instance();
    const QString a = picture(QStringLiteral("a.png"), QSize(400, 400));
    bool called = false;
    cache.request(a, QSize(64, 64), [&](const QImage&) { called = true; }).reset();
    TestEnv::waitUntil([&] { return cache.pendingCount() == 0; });
    EXPECT_FALSE(called);

    // room for about two 128 x 128 pictures
    cache.setLimitBytes(2 * 128 * 128 * 4 + 1024);
    QStringList paths;
    for (int i = 0; i < 4; ++i) paths << picture(QStringLiteral("b%1.png").arg(i), QSize(256, 256));
    for (const QString& path : paths) {
        bool done = false;
        auto ticket = cache.request(path, QSize(128, 128), [&](const QImage&) { done = true; });
        ASSERT_TRUE(TestEnv::waitUntil([&] { return done; }));
    }
    EXPECT_FALSE(cache.cached(paths[0], QSize(128, 128)).has_value());
    EXPECT_TRUE(cache.cached(paths[3], QSize(128, 128)).has_value());
}

}  // namespace
