#pragma once

#include <QWidget>

#include <memory>

class HomeCubit;
class QVBoxLayout;

namespace sale_history {

class SalePageHeader;
class SalesHistoryCubit;

// The sales history page. It owns its state holder for as long as it is shown, and its
// first load starts when it is created.
class SalesHistoryScreen : public QWidget {
    Q_OBJECT
public:
    explicit SalesHistoryScreen(std::shared_ptr<HomeCubit> home, QWidget* parent = nullptr);
    ~SalesHistoryScreen() override;

    std::shared_ptr<SalesHistoryCubit> cubit() const { return cubit_; }
    SalePageHeader* header() const { return header_; }
    // The view under the header: loading, loaded, empty or error.
    QWidget* body() const { return body_; }

private:
    void render();
    void rebuild();
    void replaceBody(QWidget* next);

    std::shared_ptr<HomeCubit> home_;
    std::shared_ptr<SalesHistoryCubit> cubit_;
    QVBoxLayout* column_;
    SalePageHeader* header_ = nullptr;
    QWidget* body_ = nullptr;
};

}  // namespace sale_history
