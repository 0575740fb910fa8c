#pragma once

#include "core/storage/box_store.h"
#include "support/test_database.h"

#include <QSize>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The report screens over a real database holding a small shop, in a shown window, with
// the registry, the administrator lock and the export location wired as the application
// does. Exports go to a temporary folder instead of a save dialog.
class ReportsScreenFixture : public ::testing::Test {
protected:
    ReportsScreenFixture();
    ~ReportsScreenFixture() override;

    // Five products in two categories, two suppliers with one receipt each, two sales (one
    // ten days ago) and three adjustments, all stamped relative to now.
    void seedShop();

    // Puts the widget alone in a window of that size and shows it.
    void show(QWidget* widget, QSize size = QSize(1280, 800));

    // Answers the open administrator password dialog: with this password, or by
    // cancelling when it is empty. False when no dialog opened.
    bool answerAdminPassword(const QString& password);
    bool isAdminDialogOpen() const;
    QString snackText() const;

    // Where the export's save location points next: a file in the export folder, or a
    // cancelled dialog. Every question is recorded with its suggested name.
    void chooseExportFile(const QString& fileName);
    void cancelExportDialog();
    QString exportPath(const QString& fileName) const;
    QStringList suggestedNames;

    static constexpr const char* kAdminPassword = "shop-admin";
    TestDatabase db;
    QTemporaryDir adminDir;
    QTemporaryDir exportDir;
    std::unique_ptr<BoxStore> adminStore;
    std::unique_ptr<QWidget> window;

private:
    std::optional<QString> nextExport_;
};

// Spins the event loop for ms milliseconds.
// Local stored time text this many hours before now.
std::string hoursAgo(int hours);
