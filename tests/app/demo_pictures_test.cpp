#include "demo_data.h"

#include "support/test_database.h"
#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

// The demo shop's pictures: as many as asked, shown in turn by the products, and a picture
// drawn before at the same size kept rather than drawn again (thousands of camera-sized
// pictures take minutes to draw).
TEST(DemoPictures, EachProductItsOwnWhenAsManyAsProductsAndKeptAcrossSeeds) {
    QTemporaryDir pictures;
    DemoDataOptions options;
    options.productCount = 12;
    options.picturesFolder = pictures.path();
    options.pictureCount = 12;
    options.pictureSize = QSize(40, 30);

    TestDatabase first;
    const DemoDataSummary summary = TestEnv::wait(seedDemoData(first.service(), options));
    EXPECT_EQ(summary.pictures, 12);
    EXPECT_EQ(first.count("products"), 12);
    EXPECT_EQ(first.scalar("SELECT COUNT(DISTINCT image_url) FROM products"), "12");
    EXPECT_EQ(first.scalar("SELECT COUNT(*) FROM products WHERE image_url IS NULL OR image_url = ''"), "0");
    const QString one = QDir(pictures.path()).filePath(QStringLiteral("demo_1.jpg"));
    EXPECT_EQ(QImageReader(one).size(), QSize(40, 30));

    // A picture the second seed finds at its size stays as it is; one of another size is drawn again.
    const QDateTime longAgo(QDate(2001, 1, 1), QTime(0, 0));
    const QString two = QDir(pictures.path()).filePath(QStringLiteral("demo_2.jpg"));
    for (const QString& path : {one, two}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QImage(8, 8, QImage::Format_RGB32).save(two, "JPEG"));
    TestDatabase second;
    TestEnv::wait(seedDemoData(second.service(), options));
    EXPECT_EQ(QFileInfo(one).lastModified(), longAgo);
    EXPECT_EQ(QImageReader(two).size(), QSize(40, 30));

    // Fewer pictures than products: in turn.
    options.pictureCount = 5;
    TestDatabase third;
    TestEnv::wait(seedDemoData(third.service(), options));
    EXPECT_EQ(third.scalar("SELECT COUNT(DISTINCT image_url) FROM products"), "5");
    EXPECT_EQ(third.scalar("SELECT MAX(n) FROM (SELECT COUNT(*) AS n FROM products GROUP BY image_url)"), "3");
}
