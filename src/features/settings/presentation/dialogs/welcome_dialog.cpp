#include "features/settings/presentation/dialogs/welcome_dialog.h"

#include "core/admin_auth/admin_auth_cubit.h"
#include "core/admin_auth/admin_dialog_parts.h"
#include "core/admin_auth/admin_new_password_dialog.h"
#include "core/admin_auth/admin_password_local_source.h"
#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/localization.h"
#include "core/logger/debug_logger.h"
#include "core/storage/preference_store.h"
#include "core/theme/app_text_styles.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/custom_text_field.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/sections/currency_tax_section.h"
#include "features/settings/presentation/widgets/settings_dropdown.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <SQLiteCpp/SQLiteCpp.h>

namespace settings {

namespace {

QList<QVariant> currencyItems() {
    QList<QVariant> items;
    for (const QString& code : CurrencyOptions::codes()) items << code;
    return items;
}

}  // namespace

WelcomeDialog::WelcomeDialog(std::shared_ptr<SettingsCubit> settings, std::shared_ptr<AdminAuthCubit> admin,
                             PreferenceStore* store, QWidget* parent)
    : AppDialog(parent), settings_(std::move(settings)), admin_(std::move(admin)), preferences_(store) {
    setObjectName(QStringLiteral("WelcomeDialog"));
    // A layer of the start's window: a window of its own would hold a second surface of the
    // window's size for as long as the welcome shows.
    if (QWidget* covered = coveredWindow()) setParent(covered, Qt::Widget);
    // A stray click beside the card must not skip the welcome for good; Skip and Escape do.
    setBarrierDismissible(false);
    QVBoxLayout* column = AdminDialogParts::frame(this, trKey("welcome.title"), nullptr);
    setMinCardWidth(420);
    setMaxCardWidth(460);
    auto* intro = new AppLabel(trKey("welcome.intro"), AppTextStyles::bodySmall(), card());
    intro->setMaxLines(0);
    intro->setColor(&AppThemeColors::onSurfaceVariant);
    column->addWidget(intro);
    column->addSpacing(16);

    const SettingsModel current = settings_->state().settings;
    CustomTextField::Options nameOptions;
    nameOptions.maxLines = 1;
    nameOptions.validator = [](const QString& value) -> std::optional<QString> {
        if (value.trimmed().isEmpty()) return trKey("welcome.storeNameRequired");
        return std::nullopt;
    };
    storeName_ = new CustomTextField(trKey("welcome.storeName"), nameOptions, card());
    column->addWidget(storeName_);
    column->addSpacing(12);

    currency_ = new SettingsDropdown(SettingsDropdown::Options{.label = trKey("settings.currencyTax.currency"),
                                                               .value = QVariant(current.currencyTax.currency),
                                                               .items = currencyItems(),
                                                               .itemLabel = {},
                                                               .onChanged = {},
                                                               .hint = std::nullopt,
                                                               .emptyHint = std::nullopt},
                                     card());
    column->addWidget(currency_);
    column->addSpacing(16);

    auto* passwordNote = new AppLabel(trKey("welcome.passwordNote"), AppTextStyles::bodySmall(), card());
    passwordNote->setMaxLines(0);
    passwordNote->setColor(&AppThemeColors::onSurfaceVariant);
    column->addWidget(passwordNote);
    column->addSpacing(8);
    CustomTextField::Options passwordOptions;
    passwordOptions.maxLines = 1;
    passwordOptions.obscureText = true;
    passwordOptions.validator = newAdminPasswordProblem;
    password_ = new CustomTextField(trKey("adminAuth.newPasswordLabel"), passwordOptions, card());
    column->addWidget(password_);
    column->addSpacing(12);
    CustomTextField::Options confirmOptions = passwordOptions;
    confirmOptions.validator = [this](const QString& value) -> std::optional<QString> {
        if (value != password_->text()) return trKey("adminAuth.passwordsDoNotMatch");
        return std::nullopt;
    };
    confirm_ = new CustomTextField(trKey("adminAuth.confirmPasswordLabel"), confirmOptions, card());
    column->addWidget(confirm_);

    error_ = AdminDialogParts::errorLabel(card());
    column->addSpacing(8);
    column->addWidget(error_);

    QHBoxLayout* actions = AdminDialogParts::actionsRow();
    skip_ = AdminDialogParts::textButton(trKey("welcome.skip"), card());
    finish_ = new PrimaryButton(
        trKey("welcome.finish"), [this] { finish(); }, {}, card());
    finish_->setMinimumWidth(120);
    actions->addWidget(skip_);
    actions->addWidget(finish_);
    column->addLayout(actions);
    connect(skip_, &QPushButton::clicked, this, [this] { skip(); });

    // Enter moves on to the next field, and in the last one finishes.
    connect(storeName_->field()->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { password_->field()->lineEdit()->setFocus(Qt::OtherFocusReason); });
    connect(password_->field()->lineEdit(), &QLineEdit::returnPressed, this,
            [this] { confirm_->field()->lineEdit()->setFocus(Qt::OtherFocusReason); });
    connect(confirm_->field()->lineEdit(), &QLineEdit::returnPressed, this, [this] { finish(); });
}

void WelcomeDialog::showEvent(QShowEvent* event) {
    AppDialog::showEvent(event);
    QPointer<WelcomeDialog> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->storeName_->field()->lineEdit()->setFocus(Qt::OtherFocusReason);
    });
}

void WelcomeDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        skip();
        return;
    }
    AppDialog::keyPressEvent(event);
}

void WelcomeDialog::finish() {
    if (busy_) return;
    const bool nameOk = storeName_->validate();
    const bool passwordOk = password_->validate();
    const bool confirmOk = confirm_->validate();
    if (!nameOk || !passwordOk || !confirmOk) return;
    const std::optional<QVariant> currency = currency_->selected();
    store(storeName_->text().trimmed(),
          currency ? currency->toString() : settings_->state().settings.currencyTax.currency, password_->text());
}

void WelcomeDialog::skip() {
    if (busy_) return;
    done(QDialog::Rejected);
}

QCoro::Task<> WelcomeDialog::store(QString name, QString currency, QString password) {
    QPointer<WelcomeDialog> self(this);
    setBusy(true);
    AdminDialogParts::setError(error_, QString());
    const auto settingsCubit = settings_;
    const auto adminCubit = admin_;

    const SettingsModel current = settingsCubit->state().settings;
    settingsCubit->updateGeneral(current.general.copyWith({.storeName = name}));
    settingsCubit->updateCurrencyTax(
        current.currencyTax.copyWith({.currency = currency, .currencySymbol = CurrencyOptions::symbolFor(currency)}));
    auto saving = settingsCubit->saveFirstStart();
    co_await std::move(saving);
    if (!self) co_return;
    if (const auto failure = settingsCubit->state().errorMessage; failure || settingsCubit->state().hasUnsavedChanges) {
        AdminDialogParts::setError(
            error_, trKey("welcome.saveFailed", {{QStringLiteral("error"), failure.value_or(QString())}}));
        setBusy(false);
        co_return;
    }
    settingsCubit->dismissMessages();

    bool stored = true;
    try {
        auto change = adminCubit->changePassword(password);
        co_await std::move(change);
    } catch (const std::exception&) {
        stored = false;  // logged by the cubit
    }
    if (!self) co_return;
    setBusy(false);
    if (!stored) {
        AdminDialogParts::setError(error_, trKey("adminAuth.updateFailed"));
        co_return;
    }
    done(QDialog::Accepted);
}

void WelcomeDialog::setBusy(bool busy) {
    busy_ = busy;
    finish_->setLoading(busy);
    skip_->setEnabled(!busy);
    for (CustomTextField* field : {storeName_, password_, confirm_}) field->setEnabled(!busy);
    currency_->setEnabled(!busy);
}

void WelcomeDialog::markDone() {
    if (preferences_ && !preferences_->setBool(QString::fromLatin1(kDoneKey), true))
        DebugLogger::log(QStringLiteral("Welcome: the preference file could not be written"));
}

void WelcomeDialog::done(int result) {
    markDone();
    // Nothing typed here outlives the dialog.
    password_->setText(QString());
    confirm_->setText(QString());
    AppDialog::done(result);
}

namespace FirstStart {

QCoro::Task<bool> welcomeWanted(PreferenceStore* store, std::shared_ptr<DatabaseService> database,
                                std::shared_ptr<AdminPasswordLocalSource> admin) {
    if (!store || !database || !admin) co_return false;
    if (store->getBool(QString::fromLatin1(WelcomeDialog::kDoneKey)).value_or(false)) co_return false;
    auto passwordSet = admin->hasPasswordSet();
    if (co_await std::move(passwordSet)) co_return false;
    auto used = database->run([](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT EXISTS (SELECT 1 FROM products) OR EXISTS (SELECT 1 FROM sales)");
        return query.executeStep() && query.getColumn(0).getInt() != 0;
    });
    const bool inUse = co_await used;
    co_return !inUse;
}

QCoro::Task<> offerWelcome(QWidget* context) {
    QPointer<QWidget> view(context);
    auto& locator = serviceLocator();
    if (!locator.isRegistered<SettingsCubit>() || !locator.isRegistered<AdminAuthCubit>() ||
        !locator.isRegistered<DatabaseService>() || !locator.isRegistered<AdminPasswordLocalSource>())
        co_return;
    const auto settingsCubit = locator.get<SettingsCubit>();
    const auto adminCubit = locator.get<AdminAuthCubit>();
    bool wanted = false;
    try {
        auto deciding = welcomeWanted(&PreferenceStore::instance(), locator.get<DatabaseService>(),
                                      locator.get<AdminPasswordLocalSource>());
        wanted = co_await std::move(deciding);
    } catch (const std::exception& e) {
        // The welcome is a convenience: the shop opens without it.
        DebugLogger::log(QStringLiteral("Welcome not offered: ") + QString::fromUtf8(e.what()));
    }
    if (!wanted || !view) co_return;
    // The stored settings first, so that the welcome's values are not saved over them.
    while (settingsCubit->loadStatus() == SettingsCubit::LoadStatus::loading) {
        auto changed = qCoro(settingsCubit.get(), &CubitBase::stateChanged);
        co_await std::move(changed);
        if (!view) co_return;
    }
    if (settingsCubit->loadStatus() != SettingsCubit::LoadStatus::loaded) co_return;
    auto* dialog = new WelcomeDialog(settingsCubit, adminCubit, &PreferenceStore::instance(), view->window());
    auto closed = awaitDialog(dialog);
    co_await std::move(closed);
}

}  // namespace FirstStart

}  // namespace settings
