#pragma once

#include "features/product/presentation/widgets/product_dropdown.h"

#include <QWidget>

class ProductCubit;
class QStackedLayout;

// The shared product picker: a spinner while the products load, the error with a retry
// button after a failure, and the drop-down of every loaded product once they are there.
class ProductSelector : public QWidget {
    Q_OBJECT
public:
    ProductSelector(std::shared_ptr<ProductCubit> cubit, std::optional<ProductRefHandle> value,
                    std::function<void(const std::optional<ProductRefHandle>&)> onChanged, QWidget* parent = nullptr);

    void setValue(std::optional<ProductRefHandle> value);
    ProductDropdown* dropdown() const { return dropdown_; }
    QWidget* currentView() const;
    QWidget* retryButton() const { return retry_; }

private:
    void render();

    std::shared_ptr<ProductCubit> cubit_;
    std::optional<ProductRefHandle> value_;
    std::function<void(const std::optional<ProductRefHandle>&)> onChanged_;
    QStackedLayout* stack_;
    QWidget* spinner_;
    QWidget* failure_;
    QWidget* notFound_;
    QWidget* retry_;
    class AppLabel* message_;
    ProductDropdown* dropdown_ = nullptr;
};
