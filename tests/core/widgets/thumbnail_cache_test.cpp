#include "core/widgets/thumbnail_cache.h"
#include "core/theme/app_theme.h"
#include "core/widgets/kit_test_helpers.h"
#include "core/widgets/thumbnail_files.h"
#include "core/widgets/thumbnail_view.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace KitTest;

namespace {

class Thumbnails : public ::testing::Test {
protected:
    Thumbnails() { ThumbnailCache::instance().clear(); }
    ~Thumbnails() override {
        ThumbnailCache::instance().setHeld(false);
        ThumbnailCache::instance().setLimitBytes(48LL * 1024 * 1024);
        ThumbnailCache::instance().clear();
        AppTheme::setAppearance({});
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
    // A card-sized view of the file's small copy, shown in window.
    static ThumbnailView* cardView(QWidget* window, const QString& path) {
        auto* view = new ThumbnailView(8, window);
        view->setGeometry(0, 0, 120, 90);
        view->setFallbackIcon(QStringLiteral("inventory_2"), 36, &AppThemeColors::primary);
        view->setSource(ThumbnailCache::Source::smallCopy);
        view->show();
        view->setPath(path);
        return view;
    }
    QStringList smallCopies() const {
        return QDir(QDir(dir.path()).filePath(QStringLiteral(".thumbs"))).entryList(QDir::Files | QDir::Hidden);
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
    for (const auto source : {ThumbnailCache::Source::picture, ThumbnailCache::Source::smallCopy}) {
        auto* view = new ThumbnailView(8, window.get());
        view->setGeometry(0, 0, 48, 48);
        view->setSource(source);
        view->show();
        view->setPath(path);
        ASSERT_TRUE(waitSettled(view));
        EXPECT_FALSE(view->hasPicture());
    }
    EXPECT_TRUE(smallCopies().isEmpty());
    EXPECT_EQ(ThumbnailCache::instance().madeCount(), 0);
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
    EXPECT_LE(cache.usedBytes(), 2 * 128 * 128 * 4 + 1024);
    EXPECT_GT(cache.usedBytes(), 0);
}

TEST_F(Thumbnails, ASmallCopyIsMadeOnceBesideThePictureAndReused) {
    const QString path = picture(QStringLiteral("phone.jpg"), QSize(3000, 4000));
    ThumbnailCache& cache = ThumbnailCache::instance();
    Window window(QSize(400, 200));
    ThumbnailView* view = cardView(window.get(), path);
    ASSERT_TRUE(waitSettled(view));
    ASSERT_TRUE(view->hasPicture());
    EXPECT_EQ(cache.madeCount(), 1);
    const QString copy = ThumbnailFiles::pathFor(path);
    ASSERT_EQ(smallCopies(), QStringList{QFileInfo(copy).fileName()});
    const QImage small(copy);
    EXPECT_EQ(small.size(), QSize(240, 320));  // the longest side, not the camera's
    const QDateTime written = QFileInfo(copy).lastModified();

    // a new session (nothing in memory) and a view of another size read the copy
    cache.clear();
    view->setGeometry(0, 0, 200, 150);
    ThumbnailView* other = cardView(window.get(), path);
    ASSERT_TRUE(waitSettled(other));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cache.pendingCount() == 0; }));
    EXPECT_TRUE(other->hasPicture());
    EXPECT_TRUE(view->hasPicture());
    EXPECT_EQ(cache.madeCount(), 0);
    EXPECT_EQ(cache.decodeCount(), 2);
    EXPECT_EQ(QFileInfo(copy).lastModified(), written);
    EXPECT_EQ(smallCopies().size(), 1);
    // what the view shows fits its box, from the copy
    const QImage shown = cache.cached(path, other->box(), ThumbnailCache::Source::smallCopy).value_or(QImage());
    EXPECT_EQ(shown.height(), other->box().height());
    EXPECT_LE(shown.width(), other->box().width());
}

TEST_F(Thumbnails, AReplacedOrDeletedPictureLosesItsStaleCopy) {
    const QString path = picture(QStringLiteral("shelf.jpg"), QSize(800, 600), Qt::red);
    const QString neighbour = picture(QStringLiteral("shelf.jpg.png"), QSize(400, 300));
    ThumbnailCache& cache = ThumbnailCache::instance();
    for (const QString& p : {path, neighbour}) ASSERT_FALSE(ThumbnailFiles::load(p, {96, 96}).image.isNull());
    const QString first = ThumbnailFiles::pathFor(path);
    ASSERT_TRUE(QFileInfo::exists(first));
    const QString neighbourCopy = ThumbnailFiles::pathFor(neighbour);

    // replaced under the same name (another size): a new copy, of the new picture
    picture(QStringLiteral("shelf.jpg"), QSize(640, 640), Qt::blue);
    Window window(QSize(400, 200));
    ThumbnailView* view = cardView(window.get(), path);
    ASSERT_TRUE(waitSettled(view));
    EXPECT_EQ(cache.madeCount(), 1);
    const QString second = ThumbnailFiles::pathFor(path);
    EXPECT_NE(second, first);
    EXPECT_FALSE(QFileInfo::exists(first));
    const QImage copy(second);
    EXPECT_EQ(copy.size(), QSize(320, 320));
    EXPECT_GT(qBlue(copy.pixel(160, 160)), 200);

    // deleted: its copy goes when it is next looked for; the neighbour's stays
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_TRUE(ThumbnailFiles::load(path, {96, 96}).image.isNull());
    EXPECT_FALSE(QFileInfo::exists(second));
    EXPECT_EQ(smallCopies(), QStringList{QFileInfo(neighbourCopy).fileName()});
}

TEST_F(Thumbnails, ASavedPictureGetsItsCopyInTheBackground) {
    const QString path = picture(QStringLiteral("saved.jpg"), QSize(2000, 1500));
    ThumbnailCache& cache = ThumbnailCache::instance();
    cache.prepare(path);
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cache.pendingCount() == 0; }));
    EXPECT_TRUE(QFileInfo::exists(ThumbnailFiles::pathFor(path)));
    EXPECT_EQ(cache.madeCount(), 1);
    Window window(QSize(400, 200));
    ThumbnailView* view = cardView(window.get(), path);
    ASSERT_TRUE(waitSettled(view));
    EXPECT_TRUE(view->hasPicture());
    EXPECT_EQ(cache.madeCount(), 1);
}

TEST_F(Thumbnails, APictureArrivingLaterFadesInUnlessMotionIsOff) {
    ThumbnailCache& cache = ThumbnailCache::instance();
    Window window(QSize(400, 200));
    int i = 0;
    for (const bool motion : {true, false}) {
        AppTheme::setAppearance({false, false, motion});
        const QString path = picture(QStringLiteral("fade%1.jpg").arg(i++), QSize(1200, 900));
        cache.setHeld(true);  // so the picture cannot be there before the first paint
        ThumbnailView* view = cardView(window.get(), path);
        bool fadingWhenSettled = false;
        QObject::connect(view, &ThumbnailView::settled, view, [&] { fadingWhenSettled = !view->isFadedIn(); });
        TestEnv::flushEvents();
        EXPECT_FALSE(view->isSettled());
        EXPECT_FALSE(view->hasPicture());
        cache.setHeld(false);
        ASSERT_TRUE(waitSettled(view));
        EXPECT_EQ(fadingWhenSettled, motion);
        ASSERT_TRUE(TestEnv::waitUntil([&] { return view->isFadedIn(); }));
        // a view that finds it in memory shows it at once
        ThumbnailView* again = cardView(window.get(), path);
        EXPECT_TRUE(again->hasPicture());
        EXPECT_TRUE(again->isFadedIn());
    }
}

TEST_F(Thumbnails, AViewReboundBeforeItsPictureArrivesShowsOnlyItsNewOne) {
    ThumbnailCache& cache = ThumbnailCache::instance();
    const QString red = picture(QStringLiteral("red.jpg"), QSize(1200, 900), Qt::red);
    const QString blue = picture(QStringLiteral("blue.jpg"), QSize(1200, 900), Qt::blue);
    Window window(QSize(400, 200));
    cache.setHeld(true);
    ThumbnailView* rebound = cardView(window.get(), red);
    // another card still waits for the first picture, so its read goes on and arrives late
    ThumbnailView* other = cardView(window.get(), red);
    other->move(200, 0);
    TestEnv::flushEvents();
    rebound->setPath(blue);
    TestEnv::flushEvents();
    cache.setHeld(false);
    ASSERT_TRUE(waitSettled(rebound));
    ASSERT_TRUE(waitSettled(other));
    ASSERT_TRUE(TestEnv::waitUntil([&] { return cache.pendingCount() == 0 && rebound->isFadedIn(); }));
    const QColor shown = rebound->grab().toImage().pixelColor(60, 45);
    EXPECT_GT(shown.blue(), 200) << shown.name().toStdString();
    EXPECT_LT(shown.red(), 60) << shown.name().toStdString();
    EXPECT_GT(other->grab().toImage().pixelColor(60, 45).red(), 200);
}

}  // namespace
