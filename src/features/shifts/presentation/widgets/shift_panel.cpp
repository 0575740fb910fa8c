#include "features/shifts/presentation/widgets/shift_panel.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/documents/escpos_printer.h"
#include "core/format/currency_formatter.h"
#include "core/format/date_time_format.h"
#include "core/format/number_input.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/localization/user_names.h"
#include "core/services/cashier/cashier.h"
#include "core/state/effective_settings.h"
#include "core/utils/vat.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/custom_text_field.h"
#include "core/widgets/themed_divider.h"
#include "features/shifts/data/datasources/shift_ledger.h"
#include "features/shifts/data/models/z_report_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace shifts {

namespace {

// A typed value keeps its own direction inside a line of either language.
QString isolated(const QString& text) { return QChar(0x2068) + text + QChar(0x2069); }

constexpr NumberInput::Rules kMoneyOrNothing{.allowEmpty = true};

std::optional<double> moneyIn(const CustomTextField* field) {
    const NumberInput::Result read = NumberInput::read(field->text(), kMoneyOrNothing);
    if (!read.ok()) return std::nullopt;
    return read.value;
}

CustomTextField* moneyField(const QString& label, QWidget* parent, bool allowEmpty = false) {
    CustomTextField::Options options;
    options.keyboardType = CustomTextField::KeyboardType::number;
    options.hint = CurrencyFormatter::formatNumber(0, EffectiveSettings::moneyDecimals());
    options.maxLines = 1;
    options.validator = [allowEmpty](const QString& text) {
        return NumberInput::check(text, allowEmpty ? kMoneyOrNothing : NumberInput::kMoney);
    };
    auto* field = new CustomTextField(label, options, parent);
    return field;
}

CustomTextField* textField(const QString& label, QWidget* parent) {
    CustomTextField::Options options;
    options.maxLines = 1;
    return new CustomTextField(label, options, parent);
}

AppLabel* heading(const QString& text) {
    auto* label = new AppLabel(text, AppTextStyles::title());
    label->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    return label;
}

// The data layer's fixed texts as the user reads them.
QString messageFor(const ApiErrorModel& error) {
    using ShiftLedger::Refusal;
    if (const auto refusal = error.kind.as<Refusal>()) {
        switch (*refusal) {
        case Refusal::shiftRequired: return trKey("shifts.error.shiftRequired");
        case Refusal::alreadyOpen: return trKey("shifts.error.alreadyOpen");
        case Refusal::notOpen: return trKey("shifts.error.notOpen");
        case Refusal::badAmount: return trKey("shifts.error.badAmount");
        case Refusal::needsReason: return trKey("shifts.error.needsReason");
        case Refusal::noOpenShift: return trKey("shifts.error.noOpenShift");
        case Refusal::changedWhileClosing: return trKey("shifts.error.changedWhileClosing");
        }
    }
    return trKey("shifts.error.failed", {{QStringLiteral("error"), error.message}});
}

}  // namespace

ShiftPanel::ShiftPanel(std::shared_ptr<ShiftCubit> cubit, Verification verify, QWidget* parent)
    : QWidget(parent),
      cubit_(std::move(cubit)),
      verify_(verify ? std::move(verify)
                     : Verification([](QWidget* context) { return requireAdminVerification(context); })) {
    build();
    connect(cubit_.get(), &CubitBase::stateChanged, this, &ShiftPanel::render);
    connect(&EffectiveSettings::instance(), &EffectiveSettings::changed, this, &ShiftPanel::render);
    render();
}

ShiftPanel::~ShiftPanel() = default;

std::vector<double> ShiftPanel::denominations(int decimals) {
    std::vector<double> all{500, 200, 100, 50, 20, 10, 5, 2, 1, 0.5, 0.25, 0.1, 0.05};
    std::vector<double> offered;
    for (double value : all)
        if (decimals >= 2 || std::floor(value * std::pow(10.0, decimals)) == value * std::pow(10.0, decimals))
            offered.push_back(value);
    return offered;
}

void ShiftPanel::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    auto* statusRow = new QHBoxLayout;
    statusRow->setSpacing(10);
    status_ = new AppLabel(QString(), AppTextStyles::body());
    status_->setMaxLines(0);
    status_->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    statusRow->addWidget(status_, 1);
    // The reports this till issued, listed on demand so the open shift keeps the room.
    pastToggle_ = new SecondaryButton(
        trKey("shifts.panel.pastTitle"), [this] { pastPart_->setVisible(!pastPart_->isVisible()); },
        QStringLiteral("history"), this);
    statusRow->addWidget(pastToggle_, 0, Qt::AlignTop);
    column->addLayout(statusRow);

    // No shift open: the float counted into the drawer, and the button.
    closedPart_ = new QWidget(this);
    auto* closed = new QHBoxLayout(closedPart_);
    closed->setContentsMargins(0, 0, 0, 0);
    closed->setSpacing(10);
    float_ = moneyField(trKey("shifts.panel.openingFloat"), closedPart_, true);
    openButton_ = new PrimaryButton(
        trKey("shifts.panel.open"), [this] { openShift(); }, QStringLiteral("lock_open"), closedPart_);
    closed->addWidget(float_, 1);
    closed->addWidget(openButton_, 0, Qt::AlignBottom);
    column->addWidget(closedPart_);
    if (QLineEdit* edit = float_->field()->lineEdit())
        connect(edit, &QLineEdit::returnPressed, this, [this] { openShift(); });

    openPart_ = new QWidget(this);
    auto* open = new QVBoxLayout(openPart_);
    open->setContentsMargins(0, 0, 0, 0);
    open->setSpacing(12);
    open->addWidget(heading(trKey("shifts.panel.xTitle")));
    auto* figuresBox = new QWidget(openPart_);
    figures_ = new QGridLayout(figuresBox);
    figures_->setContentsMargins(0, 0, 0, 0);
    figures_->setHorizontalSpacing(16);
    figures_->setVerticalSpacing(4);
    figures_->setColumnStretch(0, 1);
    open->addWidget(figuresBox);

    open->addWidget(themedDivider(openPart_));
    open->addWidget(heading(trKey("shifts.panel.cashTitle")));
    auto* cash = new QHBoxLayout;
    cash->setSpacing(10);
    amount_ = moneyField(trKey("shifts.panel.amount"), openPart_);
    reason_ = textField(trKey("shifts.panel.reason"), openPart_);
    paidIn_ = new SecondaryButton(
        trKey("shifts.panel.paidIn"), [this] { moveCash(MovementKind::paidIn); }, QStringLiteral("add"), openPart_);
    paidOut_ = new SecondaryButton(
        trKey("shifts.panel.paidOut"), [this] { moveCash(MovementKind::paidOut); }, QStringLiteral("remove"),
        openPart_);
    cash->addWidget(amount_, 1);
    cash->addWidget(reason_, 2);
    cash->addWidget(paidIn_, 0, Qt::AlignBottom);
    cash->addWidget(paidOut_, 0, Qt::AlignBottom);
    open->addLayout(cash);

    open->addWidget(themedDivider(openPart_));
    open->addWidget(heading(trKey("shifts.panel.closeTitle")));
    auto* count = new QHBoxLayout;
    count->setSpacing(10);
    counted_ = moneyField(trKey("shifts.panel.countedCash"), openPart_);
    note_ = textField(trKey("shifts.panel.note"), openPart_);
    count->addWidget(counted_, 1);
    count->addWidget(note_, 2);
    open->addLayout(count);
    connect(counted_, &CustomTextField::textChanged, this, [this] { refreshCount(); });

    denominationsToggle_ = new SecondaryButton(
        trKey("shifts.panel.byDenomination"), [this] { setDenominationsShown(!denominationsPart_->isVisible()); },
        QStringLiteral("payments"), openPart_);
    open->addWidget(denominationsToggle_, 0, Qt::AlignLeading);
    denominationsPart_ = new QWidget(openPart_);
    auto* grid = new QGridLayout(denominationsPart_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    values_ = denominations(EffectiveSettings::moneyDecimals());
    for (std::size_t i = 0; i < values_.size(); ++i) {
        auto* name = new AppLabel(isolated(CurrencyFormatter::format(values_[i])), AppTextStyles::body());
        auto* pieces = new QSpinBox(denominationsPart_);
        pieces->setRange(0, 100000);
        pieces->setAccessibleName(name->text());
        connect(pieces, &QSpinBox::valueChanged, this, [this] { countPieces(); });
        pieces_.push_back(pieces);
        const int row = int(i / 3);
        const int col = int(i % 3) * 2;
        grid->addWidget(name, row, col);
        grid->addWidget(pieces, row, col + 1);
    }
    denominationsPart_->hide();
    open->addWidget(denominationsPart_);

    difference_ = new AppLabel(QString(), AppTextStyles::body().withWeight(600));
    difference_->setMaxLines(0);
    open->addWidget(difference_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    adminClose_ = new SecondaryButton(
        trKey("shifts.panel.adminClose"), [this] { closeShift(true); }, QStringLiteral("admin_panel_settings"),
        openPart_);
    confirmCount_ = new SecondaryButton(
        trKey("shifts.panel.confirmCount"),
        [this] {
            if (!counted_->validate() || counted_->text().trimmed().isEmpty()) return;
            countConfirmed_ = true;
            counted_->field()->setReadOnly(true);
            for (QSpinBox* pieces : pieces_) pieces->setEnabled(false);
            render();
        },
        QStringLiteral("check"), openPart_);
    close_ = new PrimaryButton(
        trKey("shifts.panel.close"), [this] { closeShift(false); }, QStringLiteral("lock"), openPart_);
    buttons->addWidget(adminClose_);
    buttons->addWidget(confirmCount_);
    buttons->addWidget(close_);
    open->addLayout(buttons);
    column->addWidget(openPart_);

    // Each shown and printed again as it was issued.
    pastPart_ = new QWidget(this);
    auto* pastColumn = new QVBoxLayout(pastPart_);
    pastColumn->setContentsMargins(0, 0, 0, 0);
    pastColumn->setSpacing(8);
    pastColumn->addWidget(themedDivider(pastPart_));
    noPastReports_ = new AppLabel(trKey("shifts.panel.noPastReports"), AppTextStyles::body());
    noPastReports_->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    pastColumn->addWidget(noPastReports_);
    auto* pastBox = new QWidget(pastPart_);
    past_ = new QGridLayout(pastBox);
    past_->setContentsMargins(0, 0, 0, 0);
    past_->setHorizontalSpacing(14);
    past_->setVerticalSpacing(6);
    past_->setColumnStretch(2, 1);
    pastColumn->addWidget(pastBox);
    pastPart_->hide();
    column->addWidget(pastPart_);
    column->addStretch(1);
}

std::vector<QStringList> ShiftPanel::shownPastReports() const {
    std::vector<QStringList> rows;
    for (const std::vector<QWidget*>& row : pastRows_) {
        QStringList texts;
        for (QWidget* cell : row)
            if (auto* label = qobject_cast<AppLabel*>(cell)) texts << label->text();
        rows.push_back(texts);
    }
    return rows;
}

void ShiftPanel::renderPastReports(const std::vector<ZReport>& reports) {
    for (std::vector<QWidget*>& row : pastRows_)
        for (QWidget* cell : row) {
            cell->hide();
            cell->deleteLater();
        }
    pastRows_.clear();
    pastButtons_.clear();
    noPastReports_->setVisible(reports.empty());
    int row = 0;
    for (const ZReport& report : reports) {
        const ShiftFigures& f = report.figures;
        const auto money = [&f](qint64 units) { return isolated(CurrencyFormatter::format(f.money(units))); };
        auto* number = new AppLabel(isolated(report.numberText), AppTextStyles::body().withWeight(600));
        auto* when = new AppLabel(isolated(DateTimeFormat::dateTime(report.issuedAt)), AppTextStyles::body());
        auto* totals = new AppLabel(
            trPlural("shifts.panel.pastTotals", f.salesCount,
                     {{QStringLiteral("amount"), money(f.salesAmount)}, {QStringLiteral("vat"), money(f.vatAmount)}}),
            AppTextStyles::body());
        totals->setMaxLines(0);
        auto* show = new SecondaryButton(
            trKey("shifts.panel.showReport"), [this, report] { Q_EMIT reportChosen(report); },
            QStringLiteral("receipt_long"));
        past_->addWidget(number, row, 0, Qt::AlignVCenter);
        past_->addWidget(when, row, 1, Qt::AlignVCenter);
        past_->addWidget(totals, row, 2, Qt::AlignVCenter);
        past_->addWidget(show, row, 3, Qt::AlignVCenter);
        pastRows_.push_back({number, when, totals, show});
        pastButtons_.push_back(show);
        ++row;
    }
}

bool ShiftPanel::expectedShown() const { return !EffectiveSettings::current().blindCount || countConfirmed_; }

void ShiftPanel::setDenominationsShown(bool shown) {
    // What was typed before the notes were counted comes back while no note is entered.
    if (shown && denominationsPart_->isHidden()) typedBeforePieces_ = counted_->text();
    denominationsPart_->setVisible(shown);
    counted_->field()->setReadOnly(shown || countConfirmed_);
    if (shown) countPieces();
}

void ShiftPanel::countPieces() {
    if (countConfirmed_ || denominationsPart_->isHidden()) return;
    qint64 sum = 0;
    bool any = false;
    const int decimals = EffectiveSettings::moneyDecimals();
    for (std::size_t k = 0; k < pieces_.size(); ++k) {
        any = any || pieces_[k]->value() > 0;
        sum += Vat::toUnits(values_[k], decimals) * pieces_[k]->value();
    }
    const QString text =
        any ? QString::number(double(sum) / std::pow(10.0, decimals), 'f', decimals) : typedBeforePieces_;
    if (counted_->text() != text) counted_->setText(text);
}

std::vector<std::pair<QString, QString>> ShiftPanel::shownFigures() const {
    std::vector<std::pair<QString, QString>> rows;
    for (const auto& [label, value] : figureRows_) rows.emplace_back(label->text(), value->text());
    return rows;
}

void ShiftPanel::renderFigures(const OpenShift& open) {
    for (auto& [label, value] : figureRows_) {
        label->deleteLater();
        value->deleteLater();
    }
    figureRows_.clear();
    const ShiftFigures& f = open.figures;
    const auto money = [&f](qint64 units) { return isolated(CurrencyFormatter::format(f.money(units))); };
    std::vector<std::tuple<QString, QString, bool>> rows;
    // A blind count shows nothing the expected cash adds up from until the count is confirmed.
    if (expectedShown()) {
        rows = {
            {trKey("shifts.x.openingFloat"), money(f.openingFloat), false},
            {trKey("shifts.x.cashSales"), money(f.cashSales), false},
            {trKey("shifts.x.cashRefunds"), money(-f.cashRefunds), false},
            {trKey("shifts.x.paidIn"), money(f.paidIn), false},
            {trKey("shifts.x.paidOut"), money(-f.paidOut), false},
            {trKey("shifts.x.expectedCash"), money(f.expectedCash()), true},
        };
    } else {
        rows = {{trKey("shifts.x.expectedCash"), trKey("shifts.panel.hiddenUntilCounted"), true}};
    }
    for (const MethodTotals& method : f.otherMethods) {
        const QVariantMap name{{QStringLiteral("method"), ZReportText::methodName(method.method)}};
        rows.emplace_back(trKey("shifts.x.methodSales", name), money(method.sales), false);
        rows.emplace_back(trKey("shifts.x.methodRefunds", name), money(-method.refunds), false);
    }
    rows.emplace_back(trKey("shifts.x.salesCount"), CurrencyFormatter::formatNumber(f.salesCount, 0), false);
    rows.emplace_back(trKey("shifts.x.refundsCount"), CurrencyFormatter::formatNumber(f.refundsCount, 0), false);
    int row = 0;
    for (const auto& [labelText, valueText, strong] : rows) {
        const AppTextStyle style = strong ? AppTextStyles::body().withWeight(700) : AppTextStyles::body();
        auto* label = new AppLabel(labelText, style);
        auto* value = new AppLabel(valueText, style);
        value->setAlignment(Qt::AlignTrailing);
        figures_->addWidget(label, row, 0);
        figures_->addWidget(value, row, 1);
        figureRows_.emplace_back(label, value);
        ++row;
    }
}

void ShiftPanel::refreshCount() {
    const ShiftState& s = cubit_->state();
    const bool blind = EffectiveSettings::current().blindCount;
    const std::optional<double> counted = counted_->text().trimmed().isEmpty() ? std::nullopt : moneyIn(counted_);
    confirmCount_->setVisible(blind && !countConfirmed_);
    confirmCount_->setEnabled(counted.has_value());
    const bool working = s.status == ShiftStatus::working;
    const bool mine = s.open && s.open->shift.openedBy == Cashier::current();
    close_->setEnabled(!working && mine && counted && (!blind || countConfirmed_));
    close_->setToolTip(
        mine ? QString()
             : trKey("shifts.panel.onlyOpener",
                     {{QStringLiteral("name"), UserNames::shown(s.open ? s.open->shift.openedBy : QString())}}));
    adminClose_->setEnabled(!working);
    if (!s.open || !counted || !expectedShown()) {
        difference_->setText(QString());
        return;
    }
    const ShiftFigures& f = s.open->figures;
    const qint64 difference = Vat::toUnits(*counted, f.decimals) - f.expectedCash();
    // The words say which way; the amount is the size of the gap.
    const QString amount = isolated(CurrencyFormatter::format(f.money(difference < 0 ? -difference : difference)));
    difference_->setText(difference == 0 ? trKey("shifts.panel.balanced")
                                         : trKey(difference < 0 ? "shifts.panel.short" : "shifts.panel.over",
                                                 {{QStringLiteral("amount"), amount}}));
}

void ShiftPanel::render() {
    const ShiftState& s = cubit_->state();
    const bool working = s.status == ShiftStatus::working;
    if (s.serial != shownSerial_) {
        shownSerial_ = s.serial;
        if (s.status == ShiftStatus::failure) AppSnackBar::showError(this, messageFor(s.error));
        switch (s.action) {
        case ShiftAction::opened: AppSnackBar::showSuccess(this, trKey("shifts.panel.opened")); break;
        case ShiftAction::moved:
            // Cash goes in or out of the drawer behind the receipt printer.
            EscPosPrinter::openConfiguredDrawer();
            amount_->setText(QString());
            reason_->setText(QString());
            AppSnackBar::showSuccess(this, trKey("shifts.panel.moved"));
            break;
        case ShiftAction::closed:
            typedBeforePieces_.clear();
            counted_->setText(QString());
            note_->setText(QString());
            countConfirmed_ = false;
            counted_->field()->setReadOnly(false);
            for (QSpinBox* pieces : pieces_) {
                pieces->setEnabled(true);
                pieces->setValue(0);
            }
            setDenominationsShown(false);
            if (s.closedReport) Q_EMIT reportIssued(*s.closedReport);
            break;
        case ShiftAction::drawer:
        case ShiftAction::none: break;
        }
    }
    if (s.status == ShiftStatus::loading) {
        status_->setText(trKey("shifts.panel.loading"));
        closedPart_->hide();
        openPart_->hide();
        pastPart_->hide();
        pastToggle_->hide();
        return;
    }
    const bool floatShown = closedPart_->isVisibleTo(this);
    pastToggle_->show();
    renderPastReports(s.pastReports);
    closedPart_->setVisible(!s.open);
    // The float is what the cashier types first, before any button takes the keyboard.
    if (!s.open && !floatShown)
        if (QLineEdit* edit = float_->field()->lineEdit()) edit->setFocus(Qt::OtherFocusReason);
    openPart_->setVisible(s.open.has_value());
    openButton_->setEnabled(!working);
    openButton_->setLoading(working && !s.open);
    paidIn_->setEnabled(!working);
    paidOut_->setEnabled(!working);
    if (!s.open) {
        status_->setText(trKey("shifts.panel.noShift"));
        return;
    }
    status_->setText(trKey("shifts.panel.openSince",
                           {{QStringLiteral("time"), isolated(DateTimeFormat::dateTime(s.open->shift.openedAt))},
                            {QStringLiteral("name"), UserNames::shown(s.open->shift.openedBy)}}));
    renderFigures(*s.open);
    refreshCount();
}

QCoro::Task<> ShiftPanel::openShift() {
    if (!float_->validate()) co_return;
    const std::optional<double> amount = moneyIn(float_);
    if (!amount) co_return;
    auto cubit = cubit_;
    auto opening = cubit->open(*amount, Cashier::current());
    co_await opening;
}

QCoro::Task<> ShiftPanel::moveCash(MovementKind kind) {
    if (!amount_->validate()) co_return;
    const std::optional<double> amount = moneyIn(amount_);
    if (!amount || *amount <= 0) {
        AppSnackBar::showError(this, trKey("shifts.error.badAmount"));
        co_return;
    }
    if (reason_->text().trimmed().isEmpty()) {
        AppSnackBar::showError(this, trKey("shifts.error.needsReason"));
        co_return;
    }
    auto cubit = cubit_;
    auto moving = cubit->move(kind, *amount, reason_->text().trimmed(), Cashier::current());
    co_await moving;
}

QCoro::Task<> ShiftPanel::closeShift(bool asAdministrator) {
    QPointer<ShiftPanel> self(this);
    ShiftCount count;
    if (!counted_->text().trimmed().isEmpty()) {
        if (!counted_->validate()) co_return;
        count.countedCash = moneyIn(counted_);
    }
    if (!asAdministrator && !count.countedCash) co_return;
    count.note = note_->text().trimmed();
    if (denominationsPart_->isVisible())
        for (std::size_t i = 0; i < pieces_.size(); ++i)
            if (pieces_[i]->value() > 0) count.denominations.emplace_back(values_[i], pieces_[i]->value());
    if (asAdministrator) {
        auto verify = verify_;
        auto verified = verify(this);
        const bool granted = co_await verified;
        if (!granted || !self) co_return;
    }
    auto cubit = cubit_;
    auto closing = cubit->closeShift(count, Cashier::current(), asAdministrator);
    co_await closing;
}

}  // namespace shifts
