#include "features/labels/presentation/dialogs/label_dialog.h"

#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/state/settled.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "features/labels/data/datasources/label_datasource.h"
#include "features/labels/presentation/cubit/label_cubit.h"
#include "features/labels/presentation/documents/label_barcode.h"
#include "features/labels/presentation/documents/label_document.h"
#include "features/labels/presentation/documents/label_output.h"
#include "features/labels/presentation/widgets/label_preview.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace labels {

namespace {

// The card follows the theme, as the fields and the product picker on it do.
const ThemeColor kText(&AppThemeColors::onSurface);
const ThemeColor kMuted(&AppThemeColors::onSurfaceVariant);
const ThemeColor kError(&AppThemeColors::error);

AppLabel* cardText(const QString& text, const AppTextStyle& style, const ThemeColor& color, QWidget* parent) {
    auto* label = new AppLabel(text, style, parent);
    label->setColor(color);
    label->setToolTipMode(AppLabel::ToolTipMode::whenElided);
    return label;
}

QDoubleSpinBox* millimetres(double most, QWidget* parent) {
    auto* box = new QDoubleSpinBox(parent);
    box->setRange(0, most);
    box->setDecimals(1);
    box->setSingleStep(0.5);
    box->setSuffix(trKey("labels.millimetres"));
    box->setMinimumWidth(96);
    return box;
}

QPushButton* outlined(const QString& text, QWidget* parent) {
    const QColor ink = AppTheme::current().colors.onSurface;
    QColor hover = ink;
    hover.setAlphaF(0.06f);
    return AppConfirmDialog::makeButton(text, Qt::transparent, ink, AppTheme::current().buttons.outlinedBorder, hover,
                                        parent);
}

}  // namespace

LabelDialog::LabelDialog(QList<LabelRequest> requests, QWidget* parent) : AppDialog(parent) {
    setObjectName(QStringLiteral("LabelDialog"));
    auto& sl = serviceLocator();
    cubit_ = std::make_shared<LabelCubit>(sl.get<LabelDatasource>());
    datasource_ = sl.get<LabelDatasource>();
    found_ = std::make_shared<std::vector<ProductMatch>>();

    setInsets(QMargins(32, 32, 32, 32));
    setMinCardWidth(760);
    setMaxCardWidth(1040);
    setCardDecoration([](const DecoratedBox& box) {
        BoxDecoration d;
        d.fill = ThemeContext::colors(&box).surface;
        d.radii = CornerRadii::all(12);
        return d;
    });
    const AppThemeColors& colors = AppTheme::current().colors;

    auto* column = new QVBoxLayout(card());
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(cardText(trKey("labels.title"), AppTextStyles::title(), kText, card()));

    auto* body = new QHBoxLayout;
    body->setSpacing(24);
    column->addLayout(body, 1);

    // The products and their counts.
    auto* left = new QVBoxLayout;
    left->setSpacing(10);
    body->addLayout(left, 3);
    // Finding products: by name, barcode or SKU, one at a time or all found; a category.
    left->addWidget(cardText(trKey("labels.addProduct"), AppTextStyles::bodySmall(), kMuted, card()));
    search_ = new QLineEdit(card());
    search_->setObjectName(QStringLiteral("LabelSearch"));
    search_->setPlaceholderText(trKey("labels.searchHint"));
    search_->setAccessibleName(trKey("labels.searchHint"));
    search_->setClearButtonEnabled(true);
    search_->setMinimumHeight(36);
    left->addWidget(search_);
    results_ = new QListWidget(card());
    results_->setObjectName(QStringLiteral("LabelSearchResults"));
    results_->setAccessibleName(trKey("labels.results"));
    results_->setMaximumHeight(132);
    results_->hide();
    left->addWidget(results_);
    searchMessage_ = cardText(QString(), AppTextStyles::bodySmall(), kMuted, card());
    searchMessage_->hide();
    left->addWidget(searchMessage_);
    auto* manyRow = new QHBoxLayout;
    manyRow->setSpacing(8);
    category_ = new QComboBox(card());
    category_->setAccessibleName(trKey("labels.category"));
    category_->setMinimumWidth(140);
    manyRow->addWidget(category_, 1);
    addCategory_ = outlined(trKey("labels.addCategory"), card());
    addCategory_->setEnabled(false);
    manyRow->addWidget(addCategory_);
    addFound_ = outlined(trKey("labels.addFound"), card());
    addFound_->setEnabled(false);
    manyRow->addWidget(addFound_);
    left->addLayout(manyRow);
    auto* howRow = new QHBoxLayout;
    howRow->setSpacing(8);
    howRow->addWidget(cardText(trKey("labels.howMany"), AppTextStyles::bodySmall(), kMuted, card()), 1);
    howMany_ = new QComboBox(card());
    howMany_->addItem(trKey("labels.oneEach"));
    howMany_->addItem(trKey("labels.stockQuantity"));
    howMany_->setAccessibleName(trKey("labels.howMany"));
    howRow->addWidget(howMany_);
    left->addLayout(howRow);
    searchDelay_ = new QTimer(this);
    searchDelay_->setSingleShot(true);
    // Typing waits for a pause before the products are read.
    searchDelay_->setInterval(150);

    auto* scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setMinimumHeight(180);
    scroll->viewport()->setAutoFillBackground(false);
    linesBox_ = new QWidget(scroll);
    linesBox_->setAutoFillBackground(false);
    auto* linesColumn = new QVBoxLayout(linesBox_);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    lines_ = new QGridLayout;
    lines_->setHorizontalSpacing(10);
    lines_->setVerticalSpacing(8);
    lines_->setColumnStretch(0, 1);
    linesColumn->addLayout(lines_);
    empty_ = cardText(trKey("labels.empty"), AppTextStyles::body(), kMuted, linesBox_);
    empty_->setMaxLines(0);
    linesColumn->addWidget(empty_);
    linesColumn->addStretch(1);
    scroll->setWidget(linesBox_);
    left->addWidget(scroll, 1);

    auto* allRow = new QHBoxLayout;
    allRow->setSpacing(8);
    allRow->addWidget(cardText(trKey("labels.eachProduct"), AppTextStyles::bodySmall(), kMuted, card()), 1);
    allCount_ = new QSpinBox(card());
    allCount_->setRange(1, LabelCubit::kMostPerProduct);
    allCount_->setValue(1);
    allCount_->setAccessibleName(trKey("labels.eachProduct"));
    allRow->addWidget(allCount_);
    applyAll_ = outlined(trKey("labels.applyToAll"), card());
    allRow->addWidget(applyAll_);
    left->addLayout(allRow);

    auto* codesRow = new QHBoxLayout;
    codesRow->setSpacing(8);
    codesMessage_ = cardText(QString(), AppTextStyles::bodySmall(), kMuted, card());
    codesMessage_->setMaxLines(0);
    codesRow->addWidget(codesMessage_, 1);
    giveCodes_ = outlined(trKey("labels.giveCodes"), card());
    codesRow->addWidget(giveCodes_);
    left->addLayout(codesRow);

    // The layout and the preview.
    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    body->addLayout(right, 2);
    right->addWidget(cardText(trKey("labels.layout"), AppTextStyles::bodySmall(), kMuted, card()));
    layoutBox_ = new QComboBox(card());
    for (const char* key : {"labels.layouts.sheet3x8", "labels.layouts.sheet4x10", "labels.layouts.roll38x25",
                            "labels.layouts.roll50x30", "labels.layouts.otherSheet", "labels.layouts.otherRoll"})
        layoutBox_->addItem(trKey(QString::fromLatin1(key)));
    layoutBox_->setAccessibleName(trKey("labels.layout"));
    right->addWidget(layoutBox_);

    sheetFields_ = new QWidget(card());
    auto* sheetForm = new QGridLayout(sheetFields_);
    sheetForm->setContentsMargins(0, 0, 0, 0);
    sheetForm->setHorizontalSpacing(8);
    sheetForm->setVerticalSpacing(6);
    columns_ = new QSpinBox(sheetFields_);
    columns_->setRange(1, 20);
    rows_ = new QSpinBox(sheetFields_);
    rows_->setRange(1, 40);
    top_ = millimetres(100, sheetFields_);
    side_ = millimetres(80, sheetFields_);
    columnGap_ = millimetres(50, sheetFields_);
    rowGap_ = millimetres(50, sheetFields_);
    const std::pair<const char*, QWidget*> sheetRows[] = {
        {"labels.columns", columns_}, {"labels.rows", rows_},           {"labels.topMargin", top_},
        {"labels.sideMargin", side_}, {"labels.columnGap", columnGap_}, {"labels.rowGap", rowGap_}};
    int at = 0;
    for (const auto& [key, field] : sheetRows) {
        const QString text = trKey(QString::fromLatin1(key));
        field->setAccessibleName(text);
        sheetForm->addWidget(cardText(text, AppTextStyles::bodySmall(), kMuted, sheetFields_), at / 2 * 2, at % 2);
        sheetForm->addWidget(field, at / 2 * 2 + 1, at % 2);
        ++at;
    }
    right->addWidget(sheetFields_);

    rollFields_ = new QWidget(card());
    auto* rollForm = new QGridLayout(rollFields_);
    rollForm->setContentsMargins(0, 0, 0, 0);
    rollForm->setHorizontalSpacing(8);
    rollForm->setVerticalSpacing(6);
    width_ = millimetres(300, rollFields_);
    height_ = millimetres(300, rollFields_);
    at = 0;
    for (const auto& [key, field] : {std::pair<const char*, QWidget*>{"labels.width", width_},
                                     std::pair<const char*, QWidget*>{"labels.height", height_}}) {
        const QString text = trKey(QString::fromLatin1(key));
        field->setAccessibleName(text);
        rollForm->addWidget(cardText(text, AppTextStyles::bodySmall(), kMuted, rollFields_), 0, at);
        rollForm->addWidget(field, 1, at);
        ++at;
    }
    right->addWidget(rollFields_);

    preview_ = new LabelPreview(card());
    preview_->setAccessibleName(trKey("labels.preview"));
    right->addWidget(preview_, 1);
    summary_ = cardText(QString(), AppTextStyles::bodySmall(), kMuted, card());
    right->addWidget(summary_);
    fitMessage_ = cardText(QString(), AppTextStyles::bodySmall().withWeight(600), kError, card());
    fitMessage_->setObjectName(QStringLiteral("LabelFitMessage"));
    fitMessage_->setMaxLines(0);
    fitMessage_->hide();
    right->addWidget(fitMessage_);
    auto* fitRow = new QHBoxLayout;
    fitRow->setSpacing(8);
    narrowCodes_ = outlined(trKey("labels.useCode128"), card());
    narrowCodes_->hide();
    fewerColumns_ = outlined(QString(), card());
    fewerColumns_->hide();
    fitRow->addWidget(narrowCodes_);
    fitRow->addWidget(fewerColumns_);
    fitRow->addStretch(1);
    right->addLayout(fitRow);

    error_ = cardText(QString(), AppTextStyles::bodySmall().withWeight(600), kError, card());
    error_->setMaxLines(0);
    error_->hide();
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    close_ = outlined(trKey("common.close"), card());
    savePdf_ = outlined(trKey("labels.savePdf"), card());
    print_ = AppConfirmDialog::makeButton(trKey("labels.print"), colors.primary, colors.onPrimary, QColor(),
                                          lerpColor(colors.primary, Qt::white, 0.08), card());
    buttons->addWidget(close_);
    buttons->addWidget(savePdf_);
    buttons->addWidget(print_);
    column->addLayout(buttons);

    connect(close_, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(print_, &QPushButton::clicked, this, [this] { printLabels(); });
    connect(savePdf_, &QPushButton::clicked, this, [this] { saveLabels(); });
    connect(applyAll_, &QPushButton::clicked, this, [this] { cubit_->setAllCounts(allCount_->value()); });
    connect(giveCodes_, &QPushButton::clicked, this, [this] { cubit_->giveInStoreCodes(); });
    connect(search_, &QLineEdit::textChanged, searchDelay_, qOverload<>(&QTimer::start));
    connect(searchDelay_, &QTimer::timeout, this, [this] { runSearch(); });
    connect(search_, &QLineEdit::returnPressed, this, [this] {
        if (!found_->empty()) cubit_->add(found_->front().productId);
    });
    connect(results_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (item) cubit_->add(item->data(Qt::UserRole).toString());
    });
    connect(results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (item) cubit_->add(item->data(Qt::UserRole).toString());
    });
    connect(addFound_, &QPushButton::clicked, this, [this] { cubit_->addAll(requestsFor(*found_)); });
    connect(addCategory_, &QPushButton::clicked, this, [this] { addCategory(); });
    connect(narrowCodes_, &QPushButton::clicked, this, [this] {
        useNarrowCodes_ = true;
        refreshPreview();
    });
    connect(fewerColumns_, &QPushButton::clicked, this, [this] { useFewerColumns(); });
    connect(layoutBox_, &QComboBox::currentIndexChanged, this, [this](int choice) { chooseLayout(choice); });
    for (QSpinBox* box : {columns_, rows_}) connect(box, &QSpinBox::valueChanged, this, [this] { layoutEdited(); });
    for (QDoubleSpinBox* box : {top_, side_, columnGap_, rowGap_, width_, height_})
        connect(box, &QDoubleSpinBox::valueChanged, this, [this] { layoutEdited(); });
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });

    chooseLayout(sheet3x8);
    render();
    cubit_->load(std::move(requests));
    loadCategories();
}

LabelDialog::~LabelDialog() { cubit_->close(); }

QList<LabelRequest> LabelDialog::requestsFor(const std::vector<ProductMatch>& products) const {
    const bool stock = howMany_->currentIndex() == stockQuantity;
    QList<LabelRequest> requests;
    for (const ProductMatch& product : products) {
        // A label for each whole unit in stock; none for a product out of stock.
        const int count =
            stock ? int(std::clamp(std::floor(product.stock + 1e-9), 0.0, double(LabelCubit::kMostPerProduct))) : 1;
        requests.push_back({product.productId, count});
    }
    return requests;
}

QCoro::Task<> LabelDialog::runSearch() {
    QPointer<LabelDialog> self(this);
    const int turn = ++searchTurn_;
    const QString text = search_->text().trimmed();
    auto searching = settled(datasource_->search(text, 50));
    const ApiResult<std::vector<ProductMatch>> result = co_await searching;
    // A later search has the last word.
    if (!self || turn != searchTurn_) co_return;
    resultsFor_ = text;
    results_->clear();
    found_ =
        std::make_shared<std::vector<ProductMatch>>(result.isSuccess() ? result.data() : std::vector<ProductMatch>{});
    for (const ProductMatch& product : *found_) {
        auto* row = new QListWidgetItem(
            product.code.isEmpty() ? product.name : product.name + QStringLiteral("  ·  ") + product.code, results_);
        row->setData(Qt::UserRole, product.productId);
    }
    results_->setVisible(!found_->empty());
    addFound_->setEnabled(!found_->empty());
    if (result.isFailure()) {
        searchMessage_->setText(trKey("labels.searchFailed"));
    } else if (!text.isEmpty() && found_->empty()) {
        searchMessage_->setText(trKey("labels.noMatches"));
    } else {
        searchMessage_->setText(QString());
    }
    searchMessage_->setVisible(!searchMessage_->text().isEmpty());
}

QCoro::Task<> LabelDialog::loadCategories() {
    QPointer<LabelDialog> self(this);
    auto reading = settled(datasource_->categories());
    const ApiResult<std::vector<CategoryChoice>> result = co_await reading;
    if (!self || result.isFailure()) co_return;
    category_->clear();
    for (const CategoryChoice& choice : result.data()) category_->addItem(choice.name, choice.id);
    addCategory_->setEnabled(category_->count() > 0);
}

QCoro::Task<> LabelDialog::addCategory() {
    QPointer<LabelDialog> self(this);
    if (category_->currentIndex() < 0) co_return;
    const qint64 id = category_->currentData().toLongLong();
    addCategory_->setEnabled(false);
    auto reading = settled(datasource_->inCategory(id));
    const ApiResult<std::vector<ProductMatch>> result = co_await reading;
    if (!self) co_return;
    addCategory_->setEnabled(category_->count() > 0);
    if (result.isFailure()) {
        AppSnackBar::showError(this, trKey("labels.readFailed"));
        co_return;
    }
    auto adding = cubit_->addAll(requestsFor(result.data()));
    co_await adding;
}

QCoro::Task<> LabelDialog::show(QWidget* context, QList<LabelRequest> requests) {
    auto* dialog = new LabelDialog(std::move(requests), context ? context->window() : nullptr);
    auto done = awaitDialog(dialog);
    co_await done;
}

LabelLayout LabelDialog::layout() const {
    LabelLayout chosen;
    switch (layoutBox_->currentIndex()) {
    case otherSheet:
        chosen = LabelLayout::sheet(columns_->value(), rows_->value(), top_->value(), side_->value(),
                                    columnGap_->value(), rowGap_->value());
        break;
    case otherRoll: chosen = LabelLayout::roll(width_->value(), height_->value()); break;
    default: {
        const std::vector<LabelLayout> builtIn = LabelLayout::builtIn();
        const int index = std::clamp(layoutBox_->currentIndex(), 0, int(builtIn.size()) - 1);
        chosen = builtIn[std::size_t(index)];
    }
    }
    chosen.narrowCodes = useNarrowCodes_;
    return chosen;
}

void LabelDialog::useFewerColumns() {
    if (columnsThatFit_ < 1) return;
    const int columns = columnsThatFit_;
    // The grid shown, as another grid with fewer columns.
    if (layoutBox_->currentIndex() != otherSheet) layoutBox_->setCurrentIndex(otherSheet);
    columns_->setValue(columns);
}

void LabelDialog::chooseLayout(int choice) {
    const bool sheet = choice == sheet3x8 || choice == sheet4x10 || choice == otherSheet;
    // Another grid or size starts from the built-in one of its kind shown before.
    const LabelLayout shown = choice == otherSheet  ? LabelLayout::builtIn()[0]
                              : choice == otherRoll ? LabelLayout::builtIn()[2]
                                                    : LabelLayout::builtIn()[std::size_t(choice)];
    if (choice != otherSheet && choice != otherRoll) {
        filling_ = true;
        if (sheet) {
            columns_->setValue(shown.columns);
            rows_->setValue(shown.rows);
            top_->setValue(shown.topMargin);
            side_->setValue(shown.sideMargin);
            columnGap_->setValue(shown.columnGap);
            rowGap_->setValue(shown.rowGap);
        } else {
            width_->setValue(shown.labelWidth);
            height_->setValue(shown.labelHeight);
        }
        filling_ = false;
    }
    sheetFields_->setVisible(sheet);
    rollFields_->setVisible(!sheet);
    sheetFields_->setEnabled(choice == otherSheet);
    rollFields_->setEnabled(choice == otherRoll);
    refreshPreview();
}

void LabelDialog::layoutEdited() {
    if (filling_) return;
    refreshPreview();
}

void LabelDialog::renderLines() {
    const LabelState& state = cubit_->state();
    bool sameProducts = shownLines_ == state.lines.size();
    if (sameProducts) {
        for (std::size_t i = 0; i < state.lines.size(); ++i) {
            if (counts_[int(i)]->property("productId").toString() != state.lines[i].item.productId ||
                counts_[int(i)]->property("code").toString() != state.lines[i].item.code)
                sameProducts = false;
        }
    }
    if (sameProducts) {
        for (std::size_t i = 0; i < state.lines.size(); ++i) {
            const QSignalBlocker quiet(counts_[int(i)]);
            counts_[int(i)]->setValue(state.lines[i].count);
        }
        return;
    }
    while (QLayoutItem* item = lines_->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
    counts_.clear();
    removes_.clear();
    for (std::size_t i = 0; i < state.lines.size(); ++i) {
        const LabelLine& line = state.lines[i];
        const int row = int(i);
        auto* texts = new QWidget(linesBox_);
        auto* textColumn = new QVBoxLayout(texts);
        textColumn->setContentsMargins(0, 0, 0, 0);
        textColumn->setSpacing(0);
        textColumn->addWidget(cardText(line.item.name, AppTextStyles::body().withWeight(600), kText, texts));
        textColumn->addWidget(cardText(line.item.code.isEmpty() ? trKey("labels.noCode") : line.item.code,
                                       AppTextStyles::bodySmall(), line.item.code.isEmpty() ? kError : kMuted, texts));
        lines_->addWidget(texts, row, 0);
        auto* count = new QSpinBox(linesBox_);
        count->setRange(0, LabelCubit::kMostPerProduct);
        count->setValue(line.count);
        count->setMinimumWidth(72);
        count->setProperty("productId", line.item.productId);
        count->setProperty("code", line.item.code);
        count->setAccessibleName(trKey("labels.countFor", {{QStringLiteral("name"), line.item.name}}));
        connect(count, &QSpinBox::valueChanged, this, [this, row](int value) { cubit_->setCount(row, value); });
        lines_->addWidget(count, row, 1, Qt::AlignVCenter);
        auto* remove = outlined(trKey("labels.remove"), linesBox_);
        remove->setAccessibleName(trKey("labels.removeFor", {{QStringLiteral("name"), line.item.name}}));
        connect(remove, &QPushButton::clicked, this, [this, row] { cubit_->remove(row); });
        lines_->addWidget(remove, row, 2, Qt::AlignVCenter);
        counts_ << count;
        removes_ << remove;
    }
    shownLines_ = state.lines.size();
}

void LabelDialog::render() {
    const LabelState& state = cubit_->state();
    renderLines();
    empty_->setVisible(state.lines.empty() && state.status != LabelState::Status::loading);
    const int lacking = state.withoutCode();
    if (lacking > 0)
        codesMessage_->setText(trPlural("labels.withoutCode", lacking));
    else if (state.codesGiven > 0)
        codesMessage_->setText(trPlural("labels.codesGiven", state.codesGiven));
    else
        codesMessage_->setText(QString());
    giveCodes_->setVisible(lacking > 0);
    giveCodes_->setEnabled(!state.givingCodes);
    switch (state.failed) {
    case LabelState::Failed::none: error_->hide(); break;
    case LabelState::Failed::reading:
        error_->setText(trKey("labels.readFailed"));
        error_->show();
        break;
    case LabelState::Failed::givingCodes:
        error_->setText(trKey("labels.codesFailed"));
        error_->show();
        break;
    }
    refreshPreview();
}

void LabelDialog::refreshPreview() {
    const LabelLayout chosen = layout();
    const std::vector<LabelItem> labels = cubit_->state().labels();
    const bool fits = chosen.problem().isEmpty();
    const QStringList unfit = fits ? LabelBarcode::unfit(chosen, labels, LabelLayout::kDotsPerInch) : QStringList{};
    const bool readable = unfit.isEmpty();
    preview_->setContent(chosen, fits && readable ? labels : std::vector<LabelItem>{});
    const int count = int(labels.size());
    if (!fits) {
        summary_->setText(trKey("labels.doesNotFit"));
    } else {
        summary_->setText(
            trKey("labels.summary", {{QStringLiteral("labels"), trPlural("labels.labelCount", count)},
                                     {QStringLiteral("pages"),
                                      trPlural("labels.pageCount", LabelDocument::pageCount(chosen, labels.size()))}}));
    }
    // What would make every barcode readable: Code 128 where it is narrower, or fewer columns.
    const bool offerNarrow = !readable && !chosen.narrowCodes &&
                             LabelBarcode::narrowCodesWouldFit(chosen, labels, LabelLayout::kDotsPerInch);
    columnsThatFit_ = !readable && chosen.kind == LabelLayout::Kind::sheet
                          ? LabelBarcode::columnsThatFit(chosen, labels, LabelLayout::kDotsPerInch)
                          : 0;
    fitMessage_->setVisible(!readable);
    if (!readable) {
        QString text = trPlural("labels.codesTooWide", int(unfit.size()));
        if (!offerNarrow && columnsThatFit_ < 1) text += QLatin1Char(' ') + trKey("labels.chooseLargerLabels");
        fitMessage_->setText(text);
    }
    narrowCodes_->setVisible(offerNarrow);
    fewerColumns_->setVisible(columnsThatFit_ > 0);
    if (columnsThatFit_ > 0) fewerColumns_->setText(trPlural("labels.useColumns", columnsThatFit_));
    const bool ready = fits && readable && count > 0 && !busy_ && !cubit_->state().givingCodes;
    print_->setEnabled(ready);
    savePdf_->setEnabled(ready);
}

QCoro::Task<> LabelDialog::printLabels() {
    QPointer<LabelDialog> self(this);
    if (busy_) co_return;
    busy_ = true;
    refreshPreview();
    auto printing = LabelOutput::print(this, layout(), cubit_->state().labels());
    const LabelOutput::Outcome outcome = co_await printing;
    if (!self) co_return;
    busy_ = false;
    refreshPreview();
    if (outcome == LabelOutput::Outcome::failed) AppSnackBar::showError(this, trKey("labels.printFailed"));
}

QCoro::Task<> LabelDialog::saveLabels() {
    QPointer<LabelDialog> self(this);
    if (busy_) co_return;
    busy_ = true;
    refreshPreview();
    auto saving = LabelOutput::savePdf(this, layout(), cubit_->state().labels());
    const LabelOutput::Outcome outcome = co_await saving;
    if (!self) co_return;
    busy_ = false;
    refreshPreview();
    if (outcome == LabelOutput::Outcome::failed) AppSnackBar::showError(this, trKey("labels.saveFailed"));
}

}  // namespace labels
