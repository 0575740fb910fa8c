#include "features/settings/presentation/screens/settings_body.h"

#include "core/admin_auth/admin_change_password_flow.h"
#include "core/admin_auth/admin_password_dialog.h"
#include "core/dependency_injection/service_locator.h"
#include "core/localization/localization.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/decorated_box.h"
#include "core/widgets/return_key_save.h"
#include "features/settings/presentation/cubit/settings_cubit.h"
#include "features/settings/presentation/sections/about_section.h"
#include "features/settings/presentation/sections/appearance_section.h"
#include "features/settings/presentation/sections/currency_tax_section.h"
#include "features/settings/presentation/sections/general_section.h"
#include "features/settings/presentation/sections/inventory_section.h"
#include "features/settings/presentation/sections/notification_section.h"
#include "features/settings/presentation/sections/overview_cards_section.h"
#include "features/settings/presentation/sections/page_header_section.h"
#include "features/settings/presentation/sections/receipt_section.h"
#include "features/settings/presentation/sections/security_section.h"
#include "features/settings/presentation/sections/store_information_section.h"
#include "features/settings/presentation/widgets/reset_button.h"
#include "features/settings/presentation/widgets/save_button.h"
#include "features/unit/data/datasources/unit_local_datasource.h"
#include "features/unit/presentation/cubit/unit_cubit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace settings {

namespace {
constexpr int kMaxContentWidth = 1200;
}  // namespace

SettingsBody::SettingsBody(BackupCardFactory backupCard, CardFactory shopServerCard, QWidget* parent)
    : QWidget(parent),
      cubit_(serviceLocator().get<SettingsCubit>()),
      backupCardFactory_(std::move(backupCard)),
      shopServerCardFactory_(std::move(shopServerCard)),
      previous_(cubit_->state()),
      scroll_(new QScrollArea(this)) {
    setObjectName(QStringLiteral("SettingsBody"));
    if (serviceLocator().isRegistered<UnitLocalDatasource>())
        unitCubit_ = std::make_shared<UnitCubit>(serviceLocator().get<UnitLocalDatasource>());
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    scroll_->viewport()->installEventFilter(this);
    build();
    // Return in a single-line field saves as the Save button does; the backup and shop server
    // cards keep their Return for their own forms.
    auto* returnKey = new ReturnKeySave(this, [this] {
        if (footerSave_ && footerSave_->acceptsTaps()) saveWithAdminAuth();
    });
    returnKey->setLeftOut([this](const QWidget* field) {
        return (backupCard_ && backupCard_->isAncestorOf(field)) ||
               (shopServerCard_ && shopServerCard_->isAncestorOf(field));
    });
    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    // Every text is looked up when the cards are built: a new language builds them again.
    connect(&Localization::instance(), &Localization::localeChanged, this, [this] {
        if (rebuildQueued_) return;
        rebuildQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            rebuildQueued_ = false;
            const int position = scroll_->verticalScrollBar()->value();
            build();
            QPointer<SettingsBody> self(this);
            QTimer::singleShot(0, this, [self, position] {
                if (self) self->scroll_->verticalScrollBar()->setValue(position);
            });
        });
    });
}

SettingsBody::~SettingsBody() {
    if (unitCubit_) unitCubit_->close();
}

void SettingsBody::build() {
    const SettingsState& state = cubit_->state();
    const SettingsModel& model = state.settings;
    auto cubit = cubit_;
    auto* content = new QWidget;
    auto* outer = new QHBoxLayout(content);
    outer->setContentsMargins(32, 28, 32, 40);
    auto* column = new QVBoxLayout;
    column->setSpacing(24);
    outer->addLayout(column, 1);

    header_ = new PageHeaderSection(
        state.hasUnsavedChanges, state.isSaving, [this] { saveWithAdminAuth(); }, [this] { resetWithAdminAuth(); });
    overview_ = new OverviewCardsSection(model);
    general_ = new GeneralSection(model.general, [cubit](GeneralSettings s) { cubit->updateGeneral(std::move(s)); });
    storeInfo_ = new StoreInformationSection(
        model.storeInfo, [cubit](StoreInfoSettings s) { cubit->updateStoreInfo(std::move(s)); },
        [cubit](std::optional<QString> logoPath, const QString& folder) {
            return cubit->applyLogo(std::move(logoPath), folder);
        });
    currencyTax_ = new CurrencyTaxSection(model.currencyTax,
                                          [cubit](CurrencyTaxSettings s) { cubit->updateCurrencyTax(std::move(s)); });
    receipt_ = new ReceiptSection(model.receipt, [cubit](ReceiptSettings s) { cubit->updateReceipt(std::move(s)); });
    inventory_ = new InventorySettingsSection(
        model.inventory, [cubit](InventorySettings s) { cubit->updateInventory(std::move(s)); }, unitCubit_);
    security_ = new SecuritySection(
        model.security, [cubit](SecuritySettings s) { cubit->updateSecurity(std::move(s)); },
        [](QWidget* context) { return showAdminChangePasswordFlow(context); });
    backupCard_ = backupCardFactory_ ? backupCardFactory_(cubit_) : nullptr;
    shopServerCard_ = shopServerCardFactory_ ? shopServerCardFactory_() : nullptr;
    notifications_ = new NotificationSection(
        model.notifications, [cubit](NotificationSettings s) { cubit->updateNotifications(std::move(s)); });
    appearance_ = new AppearanceSection(model.appearance,
                                        [cubit](AppearanceSettings s) { cubit->updateAppearance(std::move(s)); });
    about_ = new AboutSection(model.about);
    footerReset_ = new ResetButton([this] { resetWithAdminAuth(); });
    footerSave_ = new SaveButton(state.hasUnsavedChanges, state.isSaving, [this] { saveWithAdminAuth(); });

    for (QWidget* item :
         std::initializer_list<QWidget*>{header_, overview_, general_, storeInfo_, currencyTax_, receipt_, inventory_,
                                         security_, backupCard_, shopServerCard_, notifications_, appearance_, about_})
        if (item) column->addWidget(item);
    column->addWidget(buttonGroup(footerReset_, footerSave_), 0, Qt::AlignTrailing);
    // Save is far up or down a long page: Ctrl+S saves from anywhere on it.
    auto* saveKey = new QShortcut(QKeySequence::Save, this);
    saveKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(saveKey, &QShortcut::activated, this, [this] {
        if (footerSave_->acceptsTaps()) saveWithAdminAuth();
    });
    column->addStretch(1);

    auto* host = new QWidget;
    auto* hostRow = new QHBoxLayout(host);
    hostRow->setContentsMargins(0, 0, 0, 0);
    hostRow->addWidget(content, 0, Qt::AlignTop);
    hostRow->addStretch(1);
    content_ = content;
    fitContent();
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(host);
    makeScrollAreaTransparent(scroll_);
    if (old) old->deleteLater();
    previous_ = state;
    // A card may change the state while it is built (an answer it asked for that was already
    // there): the cards built before it show it too.
    render();
}

void SettingsBody::fitContent() {
    if (content_) content_->setFixedWidth(std::min(kMaxContentWidth + 64, scroll_->viewport()->width()));
}

bool SettingsBody::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize) fitContent();
    return QWidget::eventFilter(watched, event);
}

void SettingsBody::render() {
    const SettingsState state = cubit_->state();
    const SettingsState previous = previous_;
    previous_ = state;
    const SettingsModel& model = state.settings;
    header_->setFlags(state.hasUnsavedChanges, state.isSaving);
    footerSave_->setFlags(state.hasUnsavedChanges, state.isSaving);
    overview_->setModel(model);
    general_->setSection(model.general);
    storeInfo_->setSection(model.storeInfo);
    currencyTax_->setSection(model.currencyTax);
    receipt_->setSection(model.receipt);
    inventory_->setSection(model.inventory);
    security_->setSection(model.security);
    notifications_->setSection(model.notifications);
    appearance_->setSection(model.appearance);

    if (previous.isSaving && !state.isSaving && state.successMessage) general_->applySavedLanguage();

    if (state.successMessage == previous.successMessage && state.errorMessage == previous.errorMessage) return;
    if (AppSnackBar::showOutcome(this, state.successMessage, state.errorMessage)) cubit_->dismissMessages();
}

QCoro::Task<> SettingsBody::saveWithAdminAuth() {
    QPointer<SettingsBody> self(this);
    auto cubit = cubit_;
    auto asked = showAdminPasswordDialog(this);
    const bool granted = co_await asked;
    if (!granted || !self) co_return;
    co_await cubit->save();
}

QCoro::Task<> SettingsBody::resetWithAdminAuth() {
    QPointer<SettingsBody> self(this);
    auto cubit = cubit_;
    auto asked = showAdminPasswordDialog(this);
    const bool granted = co_await asked;
    if (!granted || !self) co_return;
    cubit->restoreDefaults();
}

void SettingsBody::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeContext::colors(this).background);
}

}  // namespace settings
