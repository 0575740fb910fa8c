#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppButton;
class CategoryCubit;
class CategoryLocalDatasource;
class QAbstractButton;
class QVBoxLayout;
class UnitCubit;
class UnitLocalDatasource;

namespace characteristics {

// Categories and units side by side, each with how many products use it, so a name can be
// corrected, and one no product uses can be deleted.
class CategoriesUnitsTab : public QWidget {
    Q_OBJECT
public:
    enum class Kind { category, unit };

    // One listed name; products is empty until its count has been read.
    struct Entry {
        qint64 id = 0;
        QString name;
        QString symbol;
        std::optional<qint64> products;
    };

    CategoriesUnitsTab(std::shared_ptr<CategoryLocalDatasource> categories, std::shared_ptr<UnitLocalDatasource> units,
                       QWidget* parent = nullptr);
    ~CategoriesUnitsTab() override;

    void reload();
    // As shown: sorted by name. Empty while the list has not been read.
    QList<Entry> entries(Kind kind) const;
    // The count text of a listed entry, and its row's buttons (null when not listed).
    QString countText(Kind kind, qint64 id) const;
    QAbstractButton* renameButton(Kind kind, qint64 id) const;
    QAbstractButton* deleteButton(Kind kind, qint64 id) const;
    AppButton* addButton(Kind kind) const;
    // What the list card shows instead of rows (an empty list, a failed read); empty when rows show.
    QString noticeText(Kind kind) const;

    QCoro::Task<> renameEntry(Kind kind, qint64 id);
    // Refused, saying how many products use it, while any does; otherwise asks to confirm and
    // for the administrator password before deleting.
    QCoro::Task<> deleteEntry(Kind kind, qint64 id);
    QCoro::Task<> addEntry(Kind kind);

private:
    struct Column {
        QList<Entry> entries;
        bool loaded = false;
        QString failure;
        QHash<qint64, qint64> counts;
        bool countsRead = false;
        int countsGeneration = 0;
        QVBoxLayout* list = nullptr;
        QWidget* rowsHost = nullptr;
        AppButton* add = nullptr;
        QString notice;
        struct Row {
            qint64 id;
            QString count;
            QAbstractButton* rename;
            QAbstractButton* remove;
        };
        QList<Row> rows;
    };

    QWidget* buildColumn(Kind kind);
    Column& column(Kind kind) { return kind == Kind::category ? categoryColumn_ : unitColumn_; }
    const Column& column(Kind kind) const { return kind == Kind::category ? categoryColumn_ : unitColumn_; }
    const Entry* find(Kind kind, qint64 id) const;
    void onCategoryState();
    void onUnitState();
    void showFailure(Kind kind, const QString& message);
    void setEntries(Kind kind, QList<Entry> entries);
    QCoro::Task<> loadCounts(Kind kind);
    // The counts read now; nothing (with the failure shown) when the read failed.
    QCoro::Task<std::optional<QHash<qint64, qint64>>> readCounts(Kind kind);
    void render(Kind kind);

    std::shared_ptr<CategoryLocalDatasource> categorySource_;
    std::shared_ptr<UnitLocalDatasource> unitSource_;
    std::shared_ptr<CategoryCubit> categories_;
    std::shared_ptr<UnitCubit> units_;
    Column categoryColumn_;
    Column unitColumn_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace characteristics
