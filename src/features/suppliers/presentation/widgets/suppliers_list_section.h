#pragma once

#include "features/suppliers/data/models/supplier_model.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppLabel;
class DecoratedBox;
class QVBoxLayout;
class SuppliersCubit;

// One supplier in the list: avatar, name over e-mail, the phone when the list is wide,
// and the edit and more actions. Tapping the row selects the supplier.
class SupplierListTile : public QWidget {
    Q_OBJECT
public:
    struct AvatarColors {
        QColor background;
        QColor foreground;
    };

    SupplierListTile(const SupplierModel& supplier, std::shared_ptr<SuppliersCubit> cubit,
                     std::function<void(const SupplierModel&)> onDelete, QWidget* parent = nullptr);

    // The first letters of the first two blank-separated words, in capitals.
    static QString initials(const QString& companyName);
    // A hue from the name's UTF-16 code units, so one name always gets the same colours.
    static AvatarColors avatarColors(const QString& companyName);

    const SupplierModel& supplier() const { return supplier_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }
    void setWide(bool wide);
    QWidget* phoneLabel() const;
    QWidget* editButton() const { return edit_; }
    // Starts the delete flow, as the more-menu's entry does.
    void chooseDelete();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SupplierModel supplier_;
    std::shared_ptr<SuppliersCubit> cubit_;
    std::function<void(const SupplierModel&)> onDelete_;
    DecoratedBox* box_;
    AppLabel* phone_;
    QWidget* edit_;
    bool selected_ = false;
};

// The list card: a header row, then every matching supplier. Wider than 550 shows phones.
class SuppliersListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideAbove = 550;

    explicit SuppliersListView(std::shared_ptr<SuppliersCubit> cubit, QWidget* parent = nullptr);

    void setSuppliers(const QList<SupplierModel>& suppliers, const std::optional<QString>& selectedId);
    const QList<SupplierListTile*>& tiles() const { return tiles_; }
    bool isWide() const { return wide_; }
    QWidget* phoneHeader() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> confirmDelete(SupplierModel supplier);
    void applyWidth(int width);

    std::shared_ptr<SuppliersCubit> cubit_;
    QVBoxLayout* rows_;
    AppLabel* phoneHeader_;
    QList<SupplierListTile*> tiles_;
    QList<SupplierModel> shown_;
    bool wide_ = true;
};

// Loading, error, empty or the list, by the holder's state.
class SuppliersListSection : public QWidget {
    Q_OBJECT
public:
    enum class Shown { loading, error, empty, emptySearch, list };

    explicit SuppliersListSection(std::shared_ptr<SuppliersCubit> cubit, QWidget* parent = nullptr);

    Shown shown() const { return shown_; }
    SuppliersListView* listView() const { return list_; }
    QWidget* current() const { return current_; }

private:
    void render();
    void present(Shown shown, QWidget* view);

    std::shared_ptr<SuppliersCubit> cubit_;
    QVBoxLayout* layout_;
    SuppliersListView* list_;
    QWidget* current_ = nullptr;
    Shown shown_ = Shown::loading;
    std::optional<QString> errorShown_;
};
