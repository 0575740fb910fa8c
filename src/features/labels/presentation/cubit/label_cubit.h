#pragma once

#include "core/navigation/label_requests.h"
#include "core/state/cubit.h"
#include "features/labels/domain/entities/label_layout.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <vector>

namespace labels {

class LabelDatasource;

// One product to print and how many of its labels.
struct LabelLine {
    LabelItem item;
    int count = 1;
};

struct LabelState {
    enum class Status { initial, loading, ready, failure };
    Status status = Status::initial;
    std::vector<LabelLine> lines;
    bool givingCodes = false;
    // What failed last, with its fixed English text; none when the last action went well.
    enum class Failed { none, reading, givingCodes };
    Failed failed = Failed::none;
    QString error;
    // How many in-store codes the last giving handed out (shown once).
    int codesGiven = 0;

    int withoutCode() const;
    int labelCount() const;
    // Every label in order, each line's repeated by its count.
    std::vector<LabelItem> labels() const;
};

// The products on the labels, with their counts, read as they are now; gives in-store codes
// to those without a barcode.
class LabelCubit : public Cubit<LabelState> {
public:
    // Most labels of one product in one go.
    static constexpr int kMostPerProduct = 999;

    explicit LabelCubit(std::shared_ptr<LabelDatasource> datasource);

    QCoro::Task<> load(QList<LabelRequest> requests);
    // A product not yet listed is added with one label; a listed one gets one more.
    QCoro::Task<> add(QString productId);
    // Many products at once (a category, a search's results): each not yet listed with its
    // count, each listed one with its count more.
    QCoro::Task<> addAll(QList<LabelRequest> requests);
    void setCount(int line, int count);
    void setAllCounts(int count);
    void remove(int line);
    QCoro::Task<> giveInStoreCodes();

private:
    std::shared_ptr<LabelDatasource> datasource_;
};

}  // namespace labels
