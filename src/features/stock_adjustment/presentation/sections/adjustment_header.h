#pragma once

#include "features/stock_adjustment/data/models/stock_adjustment_model.h"

#include <QWidget>

#include <memory>

class AppLabel;
class PageHeader;
class WrapLayout;

namespace stock_adjustment {

class StockAdjustmentCubit;

// A small label above a one-line value, at most 160 wide.
class MetaField : public QWidget {
    Q_OBJECT
public:
    explicit MetaField(QWidget* parent = nullptr);
    void set(const QString& label, const QString& value);
    QString value() const;

private:
    AppLabel* label_;
    AppLabel* value_;
};

// Number, author, date and status of the adjustment.
class AdjustmentInformation : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentInformation(QWidget* parent = nullptr);
    void setAdjustment(const StockAdjustmentModel& adjustment);
    // "MMM d, yyyy · HH:mm" in the current language.
    static QString dateText(const QDateTime& time);

    MetaField* numberField() const { return number_; }
    MetaField* dateField() const { return date_; }
    MetaField* authorField() const { return author_; }
    QString statusText() const;

private:
    WrapLayout* layout_;
    MetaField* number_;
    MetaField* author_;
    MetaField* date_;
    QWidget* chip_ = nullptr;
    std::optional<AdjustmentStatus> shownStatus_;
};

// The page title with the adjustment's identity beside it.
class AdjustmentHeader : public QWidget {
    Q_OBJECT
public:
    explicit AdjustmentHeader(std::shared_ptr<StockAdjustmentCubit> cubit, QWidget* parent = nullptr);
    void render();
    AdjustmentInformation* information() const { return information_; }

private:
    std::shared_ptr<StockAdjustmentCubit> cubit_;
    PageHeader* header_;
    AdjustmentInformation* information_;
};

}  // namespace stock_adjustment
