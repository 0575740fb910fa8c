#include "features/stock_take/presentation/screens/stock_take_screen.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/admin_auth/admin_protected_value.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/documents/document_actions.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/format/number_input.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/state/effective_settings.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/list_pages.h"
#include "core/widgets/page_header.h"
#include "features/stock_take/data/datasources/stock_take_datasource.h"
#include "features/stock_take/presentation/cubit/stock_take_cubit.h"
#include "features/stock_take/presentation/widgets/stock_take_documents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace stock_take {

namespace {

constexpr int kErrorMs = 4000;

QString t(const char* key) { return trKey(QString::fromLatin1(key)); }

// Fills a row's cells, reusing the items already there.
void setRow(QTableWidget* table, int row, const QStringList& cells, const QList<int>& numeric = {}) {
    for (int column = 0; column < cells.size(); ++column) {
        QTableWidgetItem* item = table->item(row, column);
        if (!item) {
            item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (numeric.contains(column)) item->setTextAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
            table->setItem(row, column, item);
        }
        if (item->text() != cells[column]) item->setText(cells[column]);
    }
}

QString units(double value) { return CurrencyFormatter::formatNumber(value, 3); }

QString signedUnits(double value) { return (value > 0 ? QStringLiteral("+") : QString()) + units(value); }

QString money(double value) { return AdminProtection::money(value); }

}  // namespace

StockTakeScreen::StockTakeScreen(QWidget* parent)
    : StockTakeScreen(serviceLocator().get<StockTakeDatasource>(), parent) {}

StockTakeScreen::StockTakeScreen(std::shared_ptr<StockTakeDatasource> datasource, QWidget* parent)
    : QWidget(parent), datasource_(std::move(datasource)) {
    setObjectName(QStringLiteral("StockTakeScreen"));
    cubit_ = new StockTakeCubit(datasource_, this);
    build();
    connect(cubit_, &CubitBase::stateChanged, this, [this] { render(); });
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] {
        retranslate();
        shown_ = {};
        render();
    });
    AdminProtection::watch(this, [this] {
        shown_ = {};
        render();
    });
    CurrencyFormatter::onChange(this, [this] {
        shown_ = {};
        render();
    });
    retranslate();
    render();
    cubit_->load();
}

StockTakeScreen::~StockTakeScreen() { cubit_->close(); }

void StockTakeScreen::build() {
    pages_ = makePageStack(this);

    // The list of counts and a new count.
    auto* list = new QWidget(pages_);
    auto* listColumn = makePageColumn(list);
    listHeader_ = new PageHeader(QString(), QString(), {}, nullptr, list);
    listColumn->addWidget(listHeader_);
    auto* newRow = new QHBoxLayout;
    newCountLabel_ = new AppLabel(QString(), AppTextStyles::title(), list);
    scope_ = new QComboBox(list);
    scope_->setObjectName(QStringLiteral("StockTakeScope"));
    scope_->setMinimumWidth(240);
    blind_ = new QCheckBox(list);
    blind_->setObjectName(QStringLiteral("StockTakeBlind"));
    start_ = new PrimaryButton(
        QString(), [this] { startCount(); }, QStringLiteral("playlist_add_check"), list);
    newRow->addWidget(newCountLabel_);
    newRow->addWidget(scope_);
    newRow->addWidget(blind_);
    newRow->addStretch(1);
    newRow->addWidget(start_);
    listColumn->addLayout(newRow);
    takes_ = makeListTable(list, QStringLiteral("StockTakeList"));
    takes_->setColumnCount(4);
    takes_->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    listColumn->addWidget(takes_, 1);
    noTakes_ = new AppLabel(QString(), AppTextStyles::body(), list);
    noTakes_->setMaxLines(3);
    listColumn->addWidget(noTakes_);
    auto* openRow = new QHBoxLayout;
    openRow->addStretch(1);
    openButton_ = new SecondaryButton(
        QString(),
        [this] {
            const int row = takes_->currentRow();
            if (row >= 0 && row < shown_.takes.size()) cubit_->open(shown_.takes[row].id);
        },
        QStringLiteral("open_in_new"), list);
    openRow->addWidget(openButton_);
    listColumn->addLayout(openRow);
    connect(takes_, &QTableWidget::cellActivated, this, [this](int row, int) {
        if (row >= 0 && row < shown_.takes.size()) cubit_->open(shown_.takes[row].id);
    });
    pages_->addWidget(list);

    // One count: counting, then its review.
    auto* count = new QWidget(pages_);
    auto* countColumn = makePageColumn(count);
    back_ = new SecondaryButton(
        QString(), [this] { cubit_->leave(); }, QStringLiteral("arrow_back"), count);
    sheet_ = new SecondaryButton(QString(), {}, QStringLiteral("description"), count);
    sheet_->setOnPressed([this] { showDocumentMenu(sheet_, false); });
    report_ = new SecondaryButton(QString(), {}, QStringLiteral("assessment"), count);
    report_->setOnPressed([this] { showDocumentMenu(report_, true); });
    review_ = new SecondaryButton(
        QString(), [this] { cubit_->setReviewing(!cubit_->state().reviewing); }, QStringLiteral("fact_check"), count);
    post_ = new PrimaryButton(
        QString(), [this] { confirmAndPost(); }, QStringLiteral("done_all"), count);
    countHeader_ = new PageHeader(QString(), QString(), {back_, sheet_, report_, review_, post_}, nullptr, count);
    countColumn->addWidget(countHeader_);
    modes_ = new QStackedWidget(count);
    countColumn->addWidget(modes_, 1);

    auto* counting = new QWidget(modes_);
    auto* countingColumn = new QVBoxLayout(counting);
    countingColumn->setContentsMargins(0, 0, 0, 0);
    scan_ = new QLineEdit(counting);
    scan_->setObjectName(QStringLiteral("StockTakeScan"));
    scan_->setClearButtonEnabled(true);
    connect(scan_, &QLineEdit::returnPressed, this, [this] {
        const QString text = scan_->text();
        scan_->clear();
        if (!text.trimmed().isEmpty()) cubit_->scan(text);
    });
    countingColumn->addWidget(scan_);
    progress_ = new AppLabel(QString(), AppTextStyles::bodySmall(), counting);
    countingColumn->addWidget(progress_);
    lines_ = makeListTable(counting, QStringLiteral("StockTakeLines"));
    lines_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    connect(lines_, &QTableWidget::cellChanged, this, [this](int row, int column) { typedCount(row, column); });
    countingColumn->addWidget(lines_, 1);
    modes_->addWidget(counting);

    auto* reviewing = new QWidget(modes_);
    auto* reviewColumn = new QVBoxLayout(reviewing);
    reviewColumn->setContentsMargins(0, 0, 0, 0);
    totals_ = new AppLabel(QString(), AppTextStyles::bodySmall(), reviewing);
    reviewColumn->addWidget(totals_);
    auto* cardRow = new QHBoxLayout;
    cardRow->setSpacing(12);
    for (int i = 0; i < 5; ++i) {
        auto* body = new QWidget;
        auto* lines = new QVBoxLayout(body);
        lines->setContentsMargins(16, 10, 16, 10);
        auto* caption = new AppLabel(QString(), AppTextStyles::bodySmall(), body);
        auto* figure = new AppLabel(QString(), AppTextStyles::title(), body);
        lines->addWidget(caption);
        lines->addWidget(figure);
        auto* box = new AppCard(body, reviewing);
        cardRow->addWidget(box, 1);
        cards_.append(std::make_pair(caption, figure));
        cardBoxes_.append(box);
    }
    reviewColumn->addLayout(cardRow);
    variances_ = makeListTable(reviewing, QStringLiteral("StockTakeVariances"));
    reviewColumn->addWidget(variances_, 2);
    uncountedTitle_ = new AppLabel(QString(), AppTextStyles::title(), reviewing);
    reviewColumn->addWidget(uncountedTitle_);
    uncounted_ = makeListTable(reviewing, QStringLiteral("StockTakeUncounted"));
    reviewColumn->addWidget(uncounted_, 1);
    modes_->addWidget(reviewing);
    pages_->addWidget(count);
}

void StockTakeScreen::retranslate() {
    listHeader_->setTitle(t("stockTake.title"));
    listHeader_->setSubtitle(t("stockTake.subtitle"));
    newCountLabel_->setText(t("stockTake.newCount"));
    blind_->setText(t("stockTake.blind"));
    blind_->setToolTip(t("stockTake.blindHint"));
    start_->setLabel(t("stockTake.start"));
    openButton_->setLabel(t("stockTake.open"));
    noTakes_->setText(t("stockTake.noCounts"));
    back_->setLabel(t("stockTake.back"));
    sheet_->setLabel(t("stockTake.countSheet"));
    report_->setLabel(t("stockTake.varianceReport"));
    post_->setLabel(t("stockTake.post"));
    scan_->setPlaceholderText(t("stockTake.scanHint"));
    takes_->setHorizontalHeaderLabels({t("stockTake.columns.started"), t("stockTake.columns.covers"),
                                       t("stockTake.columns.progress"), t("stockTake.columns.status")});
}

void StockTakeScreen::render() {
    const StockTakeState previous = shown_;
    const StockTakeState& state = cubit_->state();
    rendering_ = true;
    if (state.scopes != previous.scopes || scope_->count() == 0) {
        const int kept = scope_->currentIndex();
        scope_->clear();
        scope_->addItem(StockTakeDocuments::scopeText({Scope::all, {}, {}}));
        for (const ScopeChoice& choice : state.scopes) scope_->addItem(StockTakeDocuments::scopeText(choice));
        if (kept >= 0 && kept < scope_->count()) scope_->setCurrentIndex(kept);
    }
    if (state.takes != previous.takes || previous.status == StockTakeStatus::initial) renderTakes();
    start_->setEnabled(state.status != StockTakeStatus::loading);
    pages_->setCurrentIndex(state.current ? 1 : 0);
    if (state.current) {
        const StockTake& take = *state.current;
        countHeader_->setTitle(StockTakeDocuments::scopeText(take.scope));
        QString subtitle = t("stockTake.startedAt") + QStringLiteral(": ") + DateTimeFormat::dateTime(take.startedAt);
        if (take.blind) subtitle += QStringLiteral(" · ") + t("stockTake.blind");
        if (take.posted) subtitle += QStringLiteral(" · ") + t("stockTake.status.posted");
        countHeader_->setSubtitle(subtitle);
        review_->setLabel(state.reviewing ? t("stockTake.backToCounting") : t("stockTake.review"));
        review_->setVisible(!take.posted);
        // The variances would tell a blind count's counters what the shop expects.
        report_->setVisible(!take.hidesExpected());
        post_->setVisible(!take.posted);
        post_->setEnabled(state.status != StockTakeStatus::loading && take.totals().counted > 0);
        post_->setLoading(state.status == StockTakeStatus::loading);
        modes_->setCurrentIndex(state.reviewing ? 1 : 0);
        if (state.reviewing)
            renderReview();
        else
            renderCount();
    }
    rendering_ = false;
    shown_ = state;
    react(previous);
}

void StockTakeScreen::renderTakes() {
    const auto& takes = cubit_->state().takes;
    takes_->setRowCount(static_cast<int>(takes.size()));
    for (int row = 0; row < takes.size(); ++row) {
        const StockTakeSummary& take = takes[row];
        setRow(takes_, row,
               {DateTimeFormat::dateTime(take.startedAt), StockTakeDocuments::scopeText(take.scope),
                trPlural("stockTake.countedOf", take.lines, {{QStringLiteral("counted"), take.counted}}),
                take.posted ? t("stockTake.status.posted") : t("stockTake.status.open")});
    }
    if (!takes.isEmpty() && takes_->currentRow() < 0) takes_->setCurrentCell(0, 0);
    noTakes_->setVisible(takes.isEmpty());
    openButton_->setEnabled(!takes.isEmpty());
}

void StockTakeScreen::renderCount() {
    const StockTake& take = *cubit_->state().current;
    const bool sameCount = shown_.current && shown_.current->id == take.id && !shown_.reviewing &&
                           shown_.current->posted == take.posted &&
                           lines_->rowCount() == static_cast<int>(take.lines.size());
    QStringList headers{t("stockTake.columns.product"), t("stockTake.columns.sku"), t("stockTake.columns.barcode")};
    if (!take.hidesExpected()) headers << t("stockTake.columns.expected");
    headers << t("stockTake.columns.counted");
    const int countedColumn = static_cast<int>(headers.size()) - 1;
    if (!sameCount) {
        lines_->clear();
        lines_->setColumnCount(static_cast<int>(headers.size()));
        lines_->setRowCount(static_cast<int>(take.lines.size()));
    }
    lines_->setHorizontalHeaderLabels(headers);
    lines_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    const QList<int> numeric{countedColumn - 1, countedColumn};
    for (int row = 0; row < static_cast<int>(take.lines.size()); ++row) {
        const StockTakeLine& line = take.lines[std::size_t(row)];
        QStringList cells{line.name, line.sku, line.barcode.value_or(QString())};
        if (!take.hidesExpected()) cells << units(line.expected());
        cells << (line.counted ? units(*line.counted) : QString());
        setRow(lines_, row, cells, take.hidesExpected() ? QList<int>{countedColumn} : numeric);
        QTableWidgetItem* counted = lines_->item(row, countedColumn);
        counted->setData(Qt::UserRole, line.productId);
        const Qt::ItemFlags flags = take.posted ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable)
                                                : (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
        if (counted->flags() != flags) counted->setFlags(flags);
    }
    const StockTakeTotals totals = take.totals();
    progress_->setText(trPlural("stockTake.countedOf", totals.lines, {{QStringLiteral("counted"), totals.counted}}));
    scan_->setEnabled(!take.posted);
}

void StockTakeScreen::renderReview() {
    const StockTake& take = *cubit_->state().current;
    const StockTakeTotals totals = take.totals();
    totals_->setText(trPlural("stockTake.countedOf", totals.lines, {{QStringLiteral("counted"), totals.counted}}));
    const std::pair<const char*, QString> figures[] = {
        {"stockTake.totals.counted", units(totals.counted) + QStringLiteral(" / ") + units(totals.lines)},
        {"stockTake.totals.withVariance", units(totals.withVariance)},
        {"stockTake.totals.shortage",
         units(totals.shortageUnits) + QStringLiteral(" · ") + money(totals.shortageValue)},
        {"stockTake.totals.surplus",
         signedUnits(totals.surplusUnits) + QStringLiteral(" · ") + money(totals.surplusValue)},
        {"stockTake.totals.net", money(totals.netValue())},
    };
    // A blind count's review shows what was counted and nothing it could be compared with.
    const bool hidden = take.hidesExpected();
    for (int i = 0; i < cards_.size(); ++i) {
        const bool shown = i == 0 || !hidden;
        cards_[i].first->setText(shown ? t(figures[i].first) : QString());
        cards_[i].second->setText(shown ? figures[i].second : QString());
        cardBoxes_[i]->setVisible(shown);
    }

    QStringList headers{t("stockTake.columns.product"), t("stockTake.columns.sku")};
    if (!hidden) headers << t("stockTake.columns.expected");
    headers << t("stockTake.columns.counted");
    if (!hidden) headers << t("stockTake.columns.variance") << t("stockTake.columns.value");
    variances_->clear();
    variances_->setColumnCount(static_cast<int>(headers.size()));
    variances_->setHorizontalHeaderLabels(headers);
    variances_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    QList<int> numeric;
    for (int c = 2; c < headers.size(); ++c) numeric << c;
    int row = 0;
    variances_->setRowCount(totals.counted);
    for (const StockTakeLine& line : take.lines) {
        if (!line.isCounted()) continue;
        QStringList cells{line.name, line.sku};
        if (!hidden) cells << units(line.expectedAtCount());
        cells << units(*line.counted);
        if (!hidden) cells << signedUnits(line.variance()) << money(line.varianceValue());
        setRow(variances_, row++, cells, numeric);
    }

    uncountedTitle_->setText(t("stockTake.uncountedTitle") + QStringLiteral(" · ") +
                             CurrencyFormatter::formatNumber(totals.lines - totals.counted, 0) + QStringLiteral(" · ") +
                             t("stockTake.uncountedHint"));
    QStringList left{t("stockTake.columns.product"), t("stockTake.columns.sku")};
    if (!hidden) left << t("stockTake.columns.expected");
    uncounted_->clear();
    uncounted_->setColumnCount(static_cast<int>(left.size()));
    uncounted_->setHorizontalHeaderLabels(left);
    uncounted_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    uncounted_->setRowCount(totals.lines - totals.counted);
    row = 0;
    for (const StockTakeLine& line : take.lines) {
        if (line.isCounted()) continue;
        QStringList cells{line.name, line.sku};
        if (!hidden) cells << units(line.expected());
        setRow(uncounted_, row++, cells, {2});
    }
}

void StockTakeScreen::react(const StockTakeState& previous) {
    const StockTakeState& state = cubit_->state();
    if (state.serial == previous.serial) return;
    switch (state.action) {
    case StockTakeAction::refused:
        AppSnackBar::showError(this, state.messageKey.isEmpty() ? state.detail : trKey(state.messageKey), kErrorMs);
        break;
    case StockTakeAction::posted: AppSnackBar::showSuccess(this, t("stockTake.posted")); break;
    case StockTakeAction::started: scan_->setFocus(Qt::OtherFocusReason); break;
    case StockTakeAction::counted:
        if (!state.current || state.reviewing) break;
        for (int row = 0; row < static_cast<int>(state.current->lines.size()); ++row)
            if (state.current->lines[std::size_t(row)].productId == state.lastCounted) {
                lines_->scrollToItem(lines_->item(row, 0));
                lines_->selectRow(row);
                break;
            }
        break;
    case StockTakeAction::none: break;
    }
}

void StockTakeScreen::startCount() {
    const int index = scope_->currentIndex();
    ScopeChoice choice;
    if (index > 0 && index - 1 < cubit_->state().scopes.size()) choice = cubit_->state().scopes[index - 1];
    cubit_->start(choice, blind_->isChecked());
}

void StockTakeScreen::typedCount(int row, int column) {
    if (rendering_ || !cubit_->state().current) return;
    QTableWidgetItem* item = lines_->item(row, column);
    if (!item || !(item->flags() & Qt::ItemIsEditable)) return;
    const QString productId = item->data(Qt::UserRole).toString();
    const QString text = item->text().trimmed();
    if (text.isEmpty()) {
        cubit_->setCount(productId, std::nullopt);
        return;
    }
    // Digits keyed under the Arabic layout count as well; a weighed product's count keeps up
    // to three decimals.
    const NumberInput::Result read = NumberInput::read(text, NumberInput::kQuantity);
    if (!read.ok()) {
        const NumberInput::Problem problem = *read.problem;
        const bool bad = problem == NumberInput::Problem::invalid || problem == NumberInput::Problem::negative;
        AppSnackBar::showError(
            this, bad ? t("stockTake.errors.badQuantity") : NumberInput::message(problem, NumberInput::kQuantity),
            kErrorMs);
        shown_ = {};
        render();
        return;
    }
    cubit_->setCount(productId, read.value);
}

QCoro::Task<> StockTakeScreen::confirmAndPost() {
    QPointer<StockTakeScreen> self(this);
    if (!cubit_->state().current) co_return;
    const StockTakeTotals totals = cubit_->state().current->totals();
    auto* dialog = new AppConfirmDialog(
        {.title = t("stockTake.postTitle"),
         .message =
             cubit_->state().current->hidesExpected()
                 ? trKey("stockTake.postMessageBlind", {{QStringLiteral("uncounted"), totals.lines - totals.counted}})
                 : trKey("stockTake.postMessage", {{QStringLiteral("lines"), totals.withVariance},
                                                   {QStringLiteral("uncounted"), totals.lines - totals.counted}}),
         .onConfirm = {},
         .icon = QStringLiteral("fact_check"),
         .iconColor = QColor(0x00, 0x41, 0xC8),
         .iconBackgroundColor = QColor(0xE0, 0xE8, 0xFF),
         .confirmLabel = t("stockTake.post"),
         .followsTheme = true},
        this);
    auto answered = awaitDialog(dialog);
    const int code = co_await answered;
    dialog->deleteLater();
    if (!self || code != QDialog::Accepted) co_return;
    auto asked = showAdminPasswordDialog(this);
    const bool authorized = co_await asked;
    if (!self || !authorized) co_return;
    auto posting = cubit_->post(EffectiveSettings::current().allowNegativeStock);
    co_await posting;
}

void StockTakeScreen::showDocumentMenu(AppButton* anchor, bool varianceReport) {
    auto* menu = new QMenu(anchor);
    menu->setObjectName(QStringLiteral("StockTakeDocumentMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const std::pair<const char*, int> choices[] = {
        {"documents.print", 0}, {"documents.savePdf", 1}, {"documents.asExcel", 2}};
    for (const auto& [key, choice] : choices) {
        connect(menu->addAction(t(key)), &QAction::triggered, this, [this, varianceReport, choice = choice] {
            if (varianceReport)
                deliverVarianceReport(choice);
            else
                deliverCountSheet(choice);
        });
    }
    Documents::popUnder(menu, anchor);
}

QCoro::Task<bool> StockTakeScreen::deliverCountSheet(int choice) {
    if (!cubit_->state().current) co_return false;
    const StockTake take = *cubit_->state().current;
    const QString base = StockTakeDocuments::fileName(QStringLiteral("count_sheet"), take);
    if (choice == 2) {
        auto exporting = Documents::exportTable(this, StockTakeDocuments::countSheetTable(take), base,
                                                Documents::TableFormat::excel, QStringLiteral("Count sheet"));
        co_return co_await exporting;
    }
    auto delivering = Documents::deliver(this, StockTakeDocuments::countSheet(take), base,
                                         choice == 1 ? Documents::PaperChoice::pdf : Documents::PaperChoice::print,
                                         QStringLiteral("Count sheet"));
    co_return co_await delivering;
}

QCoro::Task<bool> StockTakeScreen::deliverVarianceReport(int choice) {
    QPointer<StockTakeScreen> self(this);
    if (!cubit_->state().current) co_return false;
    const StockTake take = *cubit_->state().current;
    // Valued at cost: shown to the administrator only, as the reports are.
    auto asked = showAdminPasswordDialog(this);
    const bool authorized = co_await asked;
    if (!self || !authorized) co_return false;
    const QString base = StockTakeDocuments::fileName(QStringLiteral("stock_count_variances"), take);
    if (choice == 2) {
        QString failure;
        bool done = false;
        try {
            auto writing = ReportExportService::exportWorkbook(this, base, StockTakeDocuments::varianceTables(take));
            done = co_await writing;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!failure.isEmpty() && self)
            AppSnackBar::showError(this, trKey("documents.exportFailed", {{QStringLiteral("error"), failure}}),
                                   kErrorMs);
        co_return done;
    }
    auto delivering = Documents::deliver(this, StockTakeDocuments::varianceReport(take), base,
                                         choice == 1 ? Documents::PaperChoice::pdf : Documents::PaperChoice::print,
                                         QStringLiteral("Variance report"));
    co_return co_await delivering;
}

}  // namespace stock_take
