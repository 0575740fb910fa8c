#pragma once

#include "core/widgets/search_select_dropdown.h"
#include "features/product/domain/entities/supplier_ref.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppLabel;
class QStackedLayout;
class SuppliersCubit;

// One entry of the supplier picker; entries are the same supplier when their ids are.
struct SupplierChoice {
    QString id;
    QString name;
    bool operator==(const SupplierChoice& other) const { return id == other.id; }
};

// A searchable supplier picker over a suppliers holder. Only stored suppliers can be
// chosen: while the first load runs it shows a disabled loading entry, after a failure the
// error with a retry.
class SupplierDropdown : public QWidget {
    Q_OBJECT
public:
    enum class Shown { loading, failure, picker };

    SupplierDropdown(std::shared_ptr<SuppliersCubit> cubit, std::optional<SupplierRef> selected, bool allowClear,
                     std::function<void(const std::optional<SupplierRef>&)> onChanged, QWidget* parent = nullptr);

    void setSelected(std::optional<SupplierRef> selected);
    void setAllowClear(bool allowClear);
    Shown shown() const { return shown_; }
    SearchSelectDropdown<SupplierChoice>* picker() const { return picker_; }
    QWidget* retryButton() const { return retry_; }

private:
    void render();
    void rebuildPicker();

    std::shared_ptr<SuppliersCubit> cubit_;
    std::optional<SupplierRef> selected_;
    bool allowClear_;
    std::function<void(const std::optional<SupplierRef>&)> onChanged_;
    QStackedLayout* stack_;
    QWidget* loading_;
    QWidget* failure_;
    AppLabel* failureText_;
    QWidget* retry_;
    QWidget* pickerHost_;
    SearchSelectDropdown<SupplierChoice>* picker_ = nullptr;
    Shown shown_ = Shown::loading;
};
