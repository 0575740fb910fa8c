#pragma once

#include "features/suppliers/data/models/supplier_model.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <memory>

class AppLabel;
class QGridLayout;
class SuppliersCubit;

// One figure: title in capitals, an icon tile, the value with an optional badge, a subtitle.
class SupplierStatisticsCard : public QWidget {
    Q_OBJECT
public:
    SupplierStatisticsCard(const QString& title, const QString& icon, const QString& subtitle, const QString& badge,
                           QWidget* parent = nullptr);
    void setValue(const QString& value);
    QString value() const;

private:
    AppLabel* value_;
};

// The three figures of the directory (wide layout only).
class SuppliersStatisticsSection : public QWidget {
    Q_OBJECT
public:
    explicit SuppliersStatisticsSection(std::shared_ptr<SuppliersCubit> cubit, QWidget* parent = nullptr);

    // "—" without suppliers; else the time since the latest change in minutes, hours or days.
    static QString lastChangeText(const QList<SupplierModel>& suppliers, const QDateTime& now);

    SupplierStatisticsCard* totalCard() const { return cards_[0]; }
    SupplierStatisticsCard* showingCard() const { return cards_[1]; }
    SupplierStatisticsCard* lastChangeCard() const { return cards_[2]; }
    int columns() const { return columns_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void arrange(int width);

    std::shared_ptr<SuppliersCubit> cubit_;
    QGridLayout* grid_;
    SupplierStatisticsCard* cards_[3];
    int columns_ = 0;
    QList<SupplierModel> shownList_;
    qsizetype shownMatching_ = -1;
};
