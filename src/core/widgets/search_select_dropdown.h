#pragma once

#include "core/format/scale_label_text.h"
#include "core/utils/scale_code.h"
#include "core/utils/scan_text.h"

#include <QAbstractButton>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLineEdit;
class QListView;
class ScanKeys;

// The item-independent part of SearchSelectDropdown: the field, the anchored search view
// and the filtering. Items are addressed by their index.
class SearchSelectDropdownBase : public QWidget {
    Q_OBJECT
public:
    struct Texts {
        QString icon;
        QString hintText;
        QString searchHintText;  // empty: "common.searchHint"
        QString emptyResultsText;
        bool showClear = false;
        int maxViewHeight = 360;
        int maxViewWidth = 420;
    };

    // What the field shows: the choice's label, or the text being typed while the view is open.
    QString fieldText() const { return text_; }
    // The items (by index, in their order) whose search text contains the trimmed query,
    // ignoring case; every item for an empty query.
    std::vector<int> filtered(const QString& query) const;

    void openView();
    void closeView();
    bool isViewOpen() const;
    QWidget* searchView() const { return view_; }
    QLineEdit* searchInput() const;
    QListView* resultsList() const;
    // Rows the open view lists (0 while it shows the empty-results line).
    int visibleRowCount() const;
    bool showsEmptyResults() const;
    QAbstractButton* clearButton() const { return clear_; }
    bool clearButtonVisible() const;
    // Picks the row'th listed item, as a click on it does.
    void chooseRow(int row);

    // Hooks for the typed wrapper.
    virtual int itemCount() const = 0;
    virtual QString itemLabel(int index) const = 0;
    virtual QString itemSearchText(int index) const = 0;
    virtual QString itemSubtitle(int index) const = 0;
    virtual QString itemTrailing(int index) const = 0;
    virtual bool isSelected(int index) const = 0;
    virtual bool hasValue() const = 0;
    virtual QString valueLabel() const = 0;
    // The item one of whose codes (a barcode, a SKU) equals the text exactly, or -1: Enter
    // picks it, so a scanner's code and Enter choose without the mouse.
    virtual int exactCodeMatch(const QString& text) const {
        Q_UNUSED(text);
        return -1;
    }
    // Whether the field takes a scanner's input: typing on it opens the search with what
    // is typed, and Enter on "code" or "N*code" hands the item and N to the owner.
    virtual bool takesScans() const { return false; }
    // Hands the item the text names by one of its codes to the owner, and closes the view;
    // false when the text names none.
    virtual bool takeScan(const QString& text) {
        Q_UNUSED(text);
        return false;
    }
    const Texts& texts() const { return texts_; }
    // The settings' scale label patterns and money decimals.
    static const std::vector<ScaleCode::Pattern>& scalePatterns();
    static int moneyDecimals();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    SearchSelectDropdownBase(Texts texts, QWidget* parent);

    virtual void select(int index) = 0;
    virtual void clearValue() = 0;

    // The items changed: forget cached search texts and refresh an open list.
    void itemsChanged();
    // Field text back to the value's label.
    void syncFromSelection();
    // Opens the view searching for what was typed on the closed field.
    void openWithTyped(const QString& typed);
    // Says why a scanned code adds nothing, and selects it for the next scan to replace.
    void refuseScan(const QString& message);
    static QString wholeUnitsRefusal(const QString& code, double quantity);

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class SearchSelectView;
    void handleOpenStateChange(bool open);
    void setText(const QString& text);
    void doSelect(int index);
    void clearSelection();
    void placeClearButton();
    void refreshResults();

    Texts texts_;
    QString text_;
    mutable std::vector<QString> searchCache_;
    mutable bool cacheValid_ = false;
    QPointer<QWidget> view_;
    ScanKeys* scanKeys_ = nullptr;
    bool lastOpen_ = false;
    QAbstractButton* clear_ = nullptr;
    bool pressed_ = false;
};

// A field showing the current choice that opens an anchored search view: type to narrow the
// list, click a row to choose it. The caller owns the choice: onChanged reports a pick (or
// nothing when cleared) and the caller passes it back with setValue; until then the field
// keeps the previous choice's label.
template <typename T>
class SearchSelectDropdown : public SearchSelectDropdownBase {
public:
    struct Options {
        std::optional<T> value;
        std::vector<T> items;
        std::function<void(const std::optional<T>&)> onChanged;
        std::function<QString(const T&)> itemLabel;
        std::function<QString(const T&)> itemSearchText;  // default: itemLabel
        std::function<QString(const T&)> itemSubtitle;
        std::function<QString(const T&)> itemTrailing;
        std::function<QStringList(const T&)> itemCodes;  // none: Enter picks by the list only
        // With itemCodes: a scan's item and how many ("N*code", or a scale label's
        // quantity); Enter on a code then hands it here instead of choosing it.
        std::function<void(const T&, double)> onScan;
        // An item's unit price, for a scale label that holds a price; none: such a label
        // gives no quantity.
        std::function<double(const T&)> itemPrice;
        // A field that takes whole units refuses a label whose quantity is not whole.
        bool wholeUnits = false;
        QString icon;
        QString hintText;
        QString searchHintText;
        QString emptyResultsText;
        bool showClear = false;
        int maxViewHeight = 360;
        int maxViewWidth = 420;
    };

    explicit SearchSelectDropdown(Options options, QWidget* parent = nullptr)
        : SearchSelectDropdownBase(textsOf(options), parent), options_(std::move(options)) {
        syncFromSelection();
    }

    void setValue(const std::optional<T>& value) {
        const bool same = value.has_value() == options_.value.has_value() && (!value || *value == *options_.value);
        options_.value = value;
        if (!same) syncFromSelection();
    }
    const std::optional<T>& value() const { return options_.value; }

    void setItems(std::vector<T> items) {
        options_.items = std::move(items);
        itemsChanged();
    }
    const std::vector<T>& items() const { return options_.items; }

    int itemCount() const override { return static_cast<int>(options_.items.size()); }
    QString itemLabel(int i) const override { return options_.itemLabel(options_.items[size_t(i)]); }
    QString itemSearchText(int i) const override {
        const T& item = options_.items[size_t(i)];
        return options_.itemSearchText ? options_.itemSearchText(item) : options_.itemLabel(item);
    }
    QString itemSubtitle(int i) const override {
        return options_.itemSubtitle ? options_.itemSubtitle(options_.items[size_t(i)]) : QString();
    }
    QString itemTrailing(int i) const override {
        return options_.itemTrailing ? options_.itemTrailing(options_.items[size_t(i)]) : QString();
    }
    bool isSelected(int i) const override { return options_.value && *options_.value == options_.items[size_t(i)]; }
    bool hasValue() const override { return options_.value.has_value(); }
    QString valueLabel() const override { return options_.value ? options_.itemLabel(*options_.value) : QString(); }
    int exactCodeMatch(const QString& text) const override {
        if (!options_.itemCodes || text.isEmpty()) return -1;
        for (size_t i = 0; i < options_.items.size(); ++i)
            for (const QString& code : options_.itemCodes(options_.items[i]))
                if (!code.isEmpty() && code.trimmed() == text) return static_cast<int>(i);
        return -1;
    }
    bool takesScans() const override { return options_.onScan && options_.itemCodes; }
    bool takeScan(const QString& text) override {
        if (!takesScans()) return false;
        const ScanText::Scan scan = ScanText::read(text);
        const int index = scan.quantity >= 1 ? exactCodeMatch(scan.code) : -1;
        if (index >= 0) {
            const T item = options_.items[size_t(index)];
            closeView();
            options_.onScan(item, scan.quantity);
            return true;
        }
        if (scan.quantity != 1) return false;
        const ScaleCode::Found found = ScaleCode::find(
            scan.code, scalePatterns(), itemCount(),
            [this](qsizetype i, const QString& code) {
                for (const QString& own : options_.itemCodes(options_.items[size_t(i)]))
                    if (ScaleCode::sameItem(own, code)) return true;
                return false;
            },
            [this](qsizetype i) { return options_.itemPrice ? options_.itemPrice(options_.items[size_t(i)]) : 0.0; },
            moneyDecimals());
        if (!found.label) return false;
        if (found.index < 0) {
            refuseScan(ScaleLabelText::refusal(found.refusal, scan.code, found.item));
            return true;
        }
        if (options_.wholeUnits && found.line.quantity != std::floor(found.line.quantity)) {
            refuseScan(wholeUnitsRefusal(scan.code, found.line.quantity));
            return true;
        }
        const T item = options_.items[size_t(found.index)];
        closeView();
        options_.onScan(item, found.line.quantity);
        return true;
    }

protected:
    void select(int index) override {
        if (options_.onChanged) options_.onChanged(options_.items[size_t(index)]);
    }
    void clearValue() override {
        if (options_.onChanged) options_.onChanged(std::nullopt);
    }

private:
    static Texts textsOf(const Options& o) {
        return Texts{o.icon,      o.hintText,      o.searchHintText, o.emptyResultsText,
                     o.showClear, o.maxViewHeight, o.maxViewWidth};
    }

    Options options_;
};
