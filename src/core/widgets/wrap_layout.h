#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in runs that wrap onto new lines when the width runs out, in the
// reading direction. Runs align to the start, the end or the centre; items are centred
// on their run.
class WrapLayout : public QLayout {
public:
    explicit WrapLayout(QWidget* parent = nullptr, int spacing = 8, int runSpacing = 8);
    ~WrapLayout() override;

    void setSpacing(int spacing) override {
        spacing_ = spacing;
        invalidate();
    }
    int spacing() const override { return spacing_; }
    void setRunSpacing(int spacing) {
        runSpacing_ = spacing;
        invalidate();
    }
    int runSpacing() const { return runSpacing_; }
    // Qt::AlignLeading (default), Qt::AlignTrailing or Qt::AlignHCenter.
    void setRunAlignment(Qt::Alignment alignment) {
        runAlignment_ = alignment;
        invalidate();
    }

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    // The number of runs the last layout pass made.
    int runCount() const { return runs_; }

private:
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> items_;
    int spacing_;
    int runSpacing_;
    Qt::Alignment runAlignment_ = Qt::AlignLeading;
    mutable int runs_ = 0;
};
