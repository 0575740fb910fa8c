// The library's exports read back from the written files: every page of the filtered
// library as CSV, and only the selected characteristics as a workbook.

#include "library_fixture.h"

#include "core/documents/report_export_service.h"
#include "features/characteristics/presentation/screens/characteristics_library_screen.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>

using namespace characteristics;

namespace {

class LibraryExportTest : public LibraryFixture {
protected:
    void SetUp() override {
        ReportExportService::setLocationChooser([this](const QString& name, const QString&) {
            suggested = name;
            return std::optional<QString>(out.filePath(name));
        });
    }
    void TearDown() override { ReportExportService::setLocationChooser({}); }

    // Runs one export to its end and answers the written file's path.
    QString exportNow(Documents::TableFormat format, bool selectedOnly) {
        suggested.clear();
        TestEnv::wait(screen->exportCharacteristics(format, selectedOnly));
        return suggested.isEmpty() ? QString() : out.filePath(suggested);
    }

    QTemporaryDir out;
    QString suggested;
};

QString readText(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString unzip(const QString& path, const QString& member) {
    QProcess p;
    p.start("unzip", {"-p", path, member});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST_F(LibraryExportTest, ExportWritesEveryPageOfTheFilteredLibrary) {
    seedFields(13);  // more than one page
    addCharacteristic("c-colour", "Colour", "selection");
    addOption("o1", "c-colour", "Red", 1);
    addOption("o2", "c-colour", "Blue, dark", 2);
    addCharacteristic("c-old", "Old size", "number", 0);
    addCategory(1, "Shoes");
    addCategory(2, "Shirts");
    link(1, "c-colour");
    link(2, "c-colour");
    openScreen();

    const QString all = exportNow(Documents::TableFormat::csv, false);
    ASSERT_FALSE(all.isEmpty());
    EXPECT_TRUE(suggested.startsWith("characteristics_") && suggested.endsWith(".csv")) << suggested.toStdString();
    const QStringList rows = readText(all).split("\r\n");
    ASSERT_EQ(rows.size(), 1 + 15) << rows.join('|').toStdString();
    EXPECT_EQ(rows[0], "Name,Key,Type,Options,Categories,Products using it,Status");
    EXPECT_TRUE(rows.contains("Colour,KEY_c-colour,Selection,\"Red; Blue, dark\",Shoes; Shirts,0,Active"))
        << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("Old size,KEY_c-old,Number,,,0,Archived")) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("Field 13,KEY_1700000000013,Text,,,0,Active"));

    screen->cubit()->filterByActive(false);
    waitLoaded(*screen->cubit());
    const QStringList archived = readText(exportNow(Documents::TableFormat::csv, false)).split("\r\n");
    EXPECT_EQ(archived, (QStringList{rows[0], "Old size,KEY_c-old,Number,,,0,Archived"}));
}

TEST_F(LibraryExportTest, ExportSelectedWritesOnlyTheSelectedOnesToAWorkbook) {
    seedFields(3);
    addCharacteristic("c-colour", "Colour", "multi_selection");
    addOption("o1", "c-colour", "Red", 1);
    openScreen();
    screen->cubit()->toggleSelection("c-colour");
    screen->cubit()->toggleSelection("1700000000002");
    TestEnv::flushEvents();

    const QString path = exportNow(Documents::TableFormat::excel, true);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(suggested.startsWith("characteristics_selected_") && suggested.endsWith(".xlsx"))
        << suggested.toStdString();
    const QString sheet = unzip(path, "xl/worksheets/sheet1.xml");
    EXPECT_TRUE(sheet.contains(">Colour<")) << sheet.toStdString();
    EXPECT_TRUE(sheet.contains(">Multiple selection<"));
    EXPECT_TRUE(sheet.contains(">Red<"));
    EXPECT_TRUE(sheet.contains(">Field 02<"));
    EXPECT_FALSE(sheet.contains(">Field 01<"));
    EXPECT_FALSE(sheet.contains(">Field 03<"));
    // the count of products is a number cell
    EXPECT_TRUE(sheet.contains("<v>0</v>")) << sheet.toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(LibraryExportTest, BothButtonsOfferCsvAndExcel) {
    seedFields(2);
    openScreen();
    ASSERT_NE(screen->exportMenu(), nullptr);
    EXPECT_EQ(screen->exportMenu()->actions().size(), 2);
    screen->exportMenu()->actions().first()->trigger();
    ASSERT_TRUE(TestEnv::waitUntil([&] { return !suggested.isEmpty() && QFile::exists(out.filePath(suggested)); }));
    EXPECT_TRUE(suggested.endsWith(".csv"));
}
