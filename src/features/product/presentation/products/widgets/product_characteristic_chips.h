#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class WrapLayout;

// Up to maxChips of a product's characteristic values as small chips, required ones
// first. The category's characteristics are read once per process and shared by every
// chips view of that category; the values of all chips views made together (a page of
// cards) are read in one query. Nothing
// shows (and no space is taken) while loading, after a failure or without values.
class ProductCharacteristicChips : public QWidget {
    Q_OBJECT
public:
    ProductCharacteristicChips(qint64 categoryId, QString productId, int maxChips = 3, QWidget* parent = nullptr);

    QString productId() const { return productId_; }
    bool isLoaded() const { return loaded_; }
    int chipCount() const { return chips_; }
    QStringList chipTexts() const { return texts_; }

    // Forgets every category's characteristics (tests run against fresh databases).
    static void resetCategoryCache();
    // How many category loads were started since the last reset.
    static int categoryLoadCount();

Q_SIGNALS:
    void loaded();

private:
    QCoro::Task<> load();

    qint64 categoryId_;
    QString productId_;
    int maxChips_;
    WrapLayout* flow_;
    bool loaded_ = false;
    int chips_ = 0;
    QStringList texts_;
};
