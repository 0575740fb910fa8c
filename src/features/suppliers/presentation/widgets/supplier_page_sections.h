#pragma once

#include <QWidget>

#include <memory>

class AppButton;
class AppIconButton;
class AppInputField;
class AppLabel;
class PageHeader;
class SuppliersCubit;

// Title, supplier count and the add button.
class SupplierPageHeader : public QWidget {
    Q_OBJECT
public:
    explicit SupplierPageHeader(std::shared_ptr<SuppliersCubit> cubit, QWidget* parent = nullptr);
    PageHeader* header() const { return header_; }
    AppButton* addButton() const { return add_; }

private:
    std::shared_ptr<SuppliersCubit> cubit_;
    PageHeader* header_;
    AppButton* add_;
    qsizetype count_ = -1;
};

// The search field (every keystroke searches) and the result chip.
class SuppliersToolbarSection : public QWidget {
    Q_OBJECT
public:
    explicit SuppliersToolbarSection(std::shared_ptr<SuppliersCubit> cubit, QWidget* parent = nullptr);
    AppInputField* searchField() const { return field_; }
    AppIconButton* clearButton() const { return clear_; }
    AppLabel* resultChip() const { return chip_; }

private:
    void render();

    std::shared_ptr<SuppliersCubit> cubit_;
    AppInputField* field_;
    AppIconButton* clear_;
    AppLabel* chip_;
};
