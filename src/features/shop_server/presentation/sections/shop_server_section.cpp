#include "features/shop_server/presentation/sections/shop_server_section.h"
#include "core/localization/bidi_text.h"

#include "core/admin_auth/admin_password_dialog.h"
#include "core/database/database_service.h"
#include "core/dependency_injection/service_locator.h"
#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/format/date_time_format.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "core/sync/server_clock.h"
#include "core/theme/app_theme.h"
#include "core/utils/latin_digits.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_input_field.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"
#include "features/settings/presentation/sections/responsive_row.h"
#include "features/settings/presentation/theme/settings_theme_extension.h"
#include "features/settings/presentation/widgets/settings_card.h"
#include "features/settings/presentation/widgets/settings_switch_tile.h"
#include "features/settings/presentation/widgets/settings_text_field.h"
#include "features/shop_server/presentation/dialogs/server_certificate_dialog.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace shop_server {

namespace {

// The hints are addresses, names and paths: in Arabic a path's leading slash would otherwise
// land at its end.
settings::SettingsTextField* field(const char* label, const QString& hint = {}) {
    return new settings::SettingsTextField(settings::SettingsTextField::Options{
        .label = trKey(label), .hint = hint.isEmpty() ? hint : BidiText::isolated(hint)});
}

QWidget* pair(QWidget* first, QWidget* second) {
    return new settings::ResponsiveRow(
        first, second, settings::ResponsiveRow::Options{.threshold = 560, .firstStretch = 1, .secondStretch = 1});
}

// One thing the sync applied for the shop to check, as a sentence; numbers and codes keep
// their own direction inside it.
QString noteText(const SyncNote& note) {
    const QJsonObject detail = QJsonDocument::fromJson(QByteArray::fromStdString(note.detail)).object();
    const QString subject = BidiText::isolated(QString::fromStdString(note.subject));
    if (note.kind == "code_taken")
        return trKey("settings.shopServer.notes.codeTaken",
                     {{QStringLiteral("code"), BidiText::leftToRight(detail.value(QStringLiteral("code")).toString())},
                      {QStringLiteral("product"), subject}});
    if (note.kind == "product_back")
        return trKey("settings.shopServer.notes.productBack", {{QStringLiteral("product"), subject}});
    if (note.kind == "field_conflict") {
        QStringList fields;
        for (const QJsonValue& name : detail.value(QStringLiteral("fields")).toArray())
            fields << BidiText::leftToRight(name.toString());
        return trKey(
            "settings.shopServer.notes.fieldConflict",
            {{QStringLiteral("subject"), subject}, {QStringLiteral("fields"), fields.join(QStringLiteral(", "))}});
    }
    QStringList refunds;
    for (const QJsonValue& number : detail.value(QStringLiteral("refunds")).toArray())
        refunds << BidiText::leftToRight(number.toString());
    return trKey(note.kind == "refunded_beyond_sale" ? "settings.shopServer.notes.refundedBeyondSale"
                                                     : "settings.shopServer.notes.refundsAtOnce",
                 {{QStringLiteral("sale"), BidiText::leftToRight(detail.value(QStringLiteral("sale")).toString())},
                  {QStringLiteral("refunds"), refunds.join(QStringLiteral(", "))}});
}

QString problemKey(ServerErrorKind kind) {
    switch (kind) {
    case ServerErrorKind::unreachable: return QStringLiteral("settings.shopServer.problem.unreachable");
    case ServerErrorKind::refusedLogin: return QStringLiteral("settings.shopServer.problem.refusedLogin");
    case ServerErrorKind::tlsUnavailable: return QStringLiteral("settings.shopServer.problem.tlsUnavailable");
    case ServerErrorKind::encryptionRequired: return QStringLiteral("settings.shopServer.problem.encryptionRequired");
    case ServerErrorKind::tillCodeTaken: return QStringLiteral("settings.shopServer.problem.tillCodeTaken");
    case ServerErrorKind::tillNotRecognized: return QStringLiteral("settings.shopServer.problem.tillNotRecognized");
    case ServerErrorKind::notSetUp: return QStringLiteral("settings.shopServer.problem.notSetUp");
    case ServerErrorKind::schemaNewer: return QStringLiteral("settings.shopServer.problem.schemaNewer");
    case ServerErrorKind::schemaOlder: return QStringLiteral("settings.shopServer.problem.schemaOlder");
    case ServerErrorKind::server: return QStringLiteral("settings.shopServer.problem.server");
    case ServerErrorKind::certificateChanged: return QStringLiteral("settings.shopServer.problem.certificateChanged");
    }
    return QStringLiteral("settings.shopServer.problem.server");
}

// Why a join failed, and that nothing was joined: the sync's own words for an unreachable
// server speak of sales sent later, which a till that did not join never sends.
QString joinFailureText(ServerErrorKind kind) {
    const QString why = kind == ServerErrorKind::unreachable ? trKey("settings.shopServer.joinProblem.unreachable")
                                                             : trKey(problemKey(kind));
    return why + QLatin1Char(' ') + trKey("settings.shopServer.joinProblem.notJoined");
}

// Other tills' events held back, one line for each till and reason.
QString setAsideText(const SetAsideCount& held) {
    const QVariantMap till{{QStringLiteral("till"), BidiText::leftToRight(QString::fromStdString(held.tillCode))}};
    if (held.reason == "newer_version") return trPlural("settings.shopServer.setAside.newerVersion", held.count, till);
    if (held.reason == "unreadable") return trPlural("settings.shopServer.setAside.unreadable", held.count, till);
    if (held.reason == "refused") return trPlural("settings.shopServer.setAside.refused", held.count, till);
    return trPlural("settings.shopServer.setAside.waiting", held.count, till);
}

// The clocks apart by more than the tolerance, in whole minutes, ahead or behind.
QString clockText(qint64 offsetSeconds) {
    const qint64 minutes = (offsetSeconds < 0 ? -offsetSeconds : offsetSeconds) / 60;
    if (offsetSeconds > 0) return trPlural("settings.shopServer.clockAhead", minutes);
    return trPlural("settings.shopServer.clockBehind", minutes);
}

}  // namespace

// A thin bar filled to the share received, from the reading side.
class CatchUpBar : public QWidget {
public:
    explicit CatchUpBar(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(6); }
    double fraction() const { return fraction_; }
    void setFraction(double fraction) {
        fraction = std::clamp(fraction, 0.0, 1.0);
        if (fraction == fraction_) return;
        fraction_ = fraction;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const AppThemeColors& colors = ThemeContext::colors(this);
        p.setBrush(colors.surfaceDim);
        p.drawRoundedRect(QRectF(rect()), 3, 3);
        if (fraction_ <= 0) return;
        QRectF fill(0, 0, width() * fraction_, height());
        if (layoutDirection() == Qt::RightToLeft) fill.moveRight(width());
        p.setBrush(colors.primary);
        p.drawRoundedRect(fill, 3, 3);
    }

private:
    double fraction_ = 0;
};

ShopServerSection::ShopServerSection(std::shared_ptr<ShopServerCubit> cubit, QWidget* parent)
    : QWidget(parent),
      cubit_(std::move(cubit)),
      host_(field("settings.shopServer.host", QStringLiteral("shop-server.local"))),
      port_(field("settings.shopServer.port", QStringLiteral("5432"))),
      database_(field("settings.shopServer.database", QStringLiteral("ambrel_shop"))),
      user_(field("settings.shopServer.user", QStringLiteral("ambrel_till"))),
      password_(field("settings.shopServer.password")),
      tillCode_(field("settings.shopServer.tillCode", QStringLiteral("T2"))),
      caFile_(field("settings.shopServer.caFile", QStringLiteral("/etc/ssl/certs/shop-ca.pem"))),
      state_(new AppLabel(QString(), AppTextStyles::body().withWeight(700))),
      details_(new AppLabel(QString(), AppTextStyles::bodySmall())),
      problem_(new AppLabel(QString(), AppTextStyles::bodySmall())),
      notes_(new AppLabel(QString(), AppTextStyles::bodySmall())),
      progress_(new QWidget),
      progressLabel_(new AppLabel(QString(), AppTextStyles::bodySmall())),
      progressBar_(new CatchUpBar),
      join_(new PrimaryButton(
          trKey("settings.shopServer.join"), [this] { joinTapped(); }, QStringLiteral("link"))),
      leave_(new SecondaryButton(
          trKey("settings.shopServer.leave"), [this] { leaveTapped(); }, QStringLiteral("link_off"))) {
    password_->input()->setObscureText(true);
    requireTls_ = new settings::SettingsSwitchTile(trKey("settings.shopServer.requireTls"),
                                                   trKey("settings.shopServer.requireTlsDesc"), false,
                                                   [this](bool on) { requireTlsValue_ = on; });
    details_->setColor(AppThemeColors::Role(&AppThemeColors::onSurfaceVariant));
    details_->setMaxLines(2);
    problem_->setColor(AppThemeColors::Role(&AppThemeColors::error));
    problem_->setMaxLines(5);
    notes_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    notes_->setMaxLines(12);

    auto* panel = new DecoratedBox([](const DecoratedBox& box) {
        BoxDecoration d;
        d.fill = settings::SettingsThemeContext::settingsColors(&box).panelBackground;
        d.radii = CornerRadii::all(12);
        return d;
    });
    auto* status = new QVBoxLayout(panel);
    status->setContentsMargins(16, 12, 16, 12);
    status->setSpacing(4);
    status->addWidget(state_);
    status->addWidget(details_);
    auto* progress = new QVBoxLayout(progress_);
    progress->setContentsMargins(0, 4, 0, 4);
    progress->setSpacing(4);
    progress->addWidget(progressLabel_);
    progress->addWidget(progressBar_);
    progressLabel_->setColor(AppThemeColors::Role(&AppThemeColors::onSurface));
    status->addWidget(progress_);
    status->addWidget(problem_);
    status->addWidget(notes_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(leave_);
    buttons->addWidget(join_);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(panel);
    column->addWidget(pair(host_, port_));
    column->addWidget(pair(database_, user_));
    column->addWidget(pair(password_, tillCode_));
    column->addWidget(requireTls_);
    column->addWidget(caFile_);
    column->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new settings::SettingsCard(trKey("settings.shopServer.title"), trKey("settings.shopServer.description"), body));

    connect(cubit_.get(), &CubitBase::stateChanged, this, [this] { render(); });
    DateTimeFormat::onChange(this, [this] { render(); });
    render();
}

ShopServerSection::~ShopServerSection() = default;

AppButton* ShopServerSection::joinButton() const { return join_; }
AppButton* ShopServerSection::leaveButton() const { return leave_; }
QString ShopServerSection::stateText() const { return state_->text(); }
QString ShopServerSection::detailsText() const { return details_->text(); }
QString ShopServerSection::problemText() const { return problem_->text(); }
QString ShopServerSection::notesText() const { return notes_->text(); }
bool ShopServerSection::progressShown() const { return !progress_->isHidden(); }
double ShopServerSection::progressFraction() const { return progressBar_->fraction(); }
QString ShopServerSection::progressText() const { return progressLabel_->text(); }

ShopServerLink ShopServerSection::typedLink() const {
    ShopServerLink link;
    link.address.host = host_->text();
    bool number = false;
    const int port = latinDigits(port_->text()).trimmed().toInt(&number);
    link.address.port = number ? port : (port_->text().trimmed().isEmpty() ? 5432 : -1);
    link.address.database = database_->text();
    link.address.user = user_->text();
    link.address.password = password_->text();
    link.address.requireTls = requireTlsValue_;
    link.tillCode = tillCode_->text();
    link.address.trustedCertificates = caFile_->text().trimmed();
    link.address.verifyHostName = !link.address.trustedCertificates.isEmpty();
    return link;
}

QCoro::Task<> ShopServerSection::joinTapped() {
    QPointer<ShopServerSection> self(this);
    auto cubit = cubit_;
    const ShopServerLink link = typedLink();
    auto asked = showAdminPasswordDialog(this);
    if (!co_await asked || !self) co_return;
    auto trusting = trustServerCertificate(this, link, cubit->state().link, cubit->store());
    const std::optional<ShopServerLink> trusted = co_await trusting;
    if (!trusted || !self) co_return;
    co_await cubit->join(*trusted);
}

QCoro::Task<> ShopServerSection::leaveTapped() {
    QPointer<ShopServerSection> self(this);
    auto cubit = cubit_;
    auto* confirm =
        new AppConfirmDialog(AppConfirmDialog::Options{.title = trKey("settings.shopServer.leaveConfirm.title"),
                                                       .message = trKey("settings.shopServer.leaveConfirm.message"),
                                                       .onConfirm = {},
                                                       .icon = QStringLiteral("link_off"),
                                                       .iconColor = AppTheme::colors().error,
                                                       .iconBackgroundColor = {},
                                                       .confirmLabel = trKey("settings.shopServer.leave"),
                                                       .followsTheme = true},
                             window());
    confirm->setObjectName(QStringLiteral("ShopServerLeaveDialog"));
    confirm->setBarrierDismissible(true);
    auto answered = awaitDialog(confirm);
    const int answer = co_await answered;
    if (answer != QDialog::Accepted || !self) co_return;
    auto asked = showAdminPasswordDialog(this);
    if (!co_await asked || !self) co_return;
    co_await cubit->leave();
}

void ShopServerSection::render() {
    const ShopServerState& s = cubit_->state();
    // The fields show a link when one is joined; what is being typed stays otherwise, and a
    // link left stays in the form (its password too, never stored again) for joining again.
    if (s.link != shownLink_) {
        shownLink_ = s.link;
        if (s.link) {
            const ShopServerLink& shown = *s.link;
            host_->setValue(shown.address.host);
            port_->setValue(QString::number(shown.address.port));
            database_->setValue(shown.address.database);
            user_->setValue(shown.address.user);
            password_->setValue(shown.address.password);
            tillCode_->setValue(shown.tillCode);
            requireTlsValue_ = shown.address.requireTls;
            requireTls_->setValue(requireTlsValue_);
            caFile_->setValue(shown.address.verifyHostName ? shown.address.trustedCertificates : QString());
        }
    }

    using State = SyncStatus::State;
    const SyncStatus& sync = s.sync;
    const char* stateKey = "settings.shopServer.state.off";
    ThemeColor stateColor = AppThemeColors::Role(&AppThemeColors::onSurface);
    if (s.link) {
        switch (sync.state) {
        case State::off: stateKey = "settings.shopServer.state.stopped"; break;
        case State::connecting: stateKey = "settings.shopServer.state.connecting"; break;
        case State::online:
            stateKey = sync.tls ? "settings.shopServer.state.onlineTls" : "settings.shopServer.state.online";
            stateColor = AppThemeColors::Role(&AppThemeColors::success);
            break;
        case State::offline:
            stateKey = "settings.shopServer.state.offline";
            stateColor = AppThemeColors::Role(&AppThemeColors::error);
            break;
        case State::refused:
            stateKey = "settings.shopServer.state.refused";
            stateColor = AppThemeColors::Role(&AppThemeColors::error);
            break;
        }
    }
    state_->setText(s.joining
                        ? trKey("settings.shopServer.state.joining")
                        : (s.link ? trKey(stateKey, {{QStringLiteral("code"), s.link->tillCode}}) : trKey(stateKey)));
    state_->setColor(stateColor);

    QStringList details;
    if (s.link) {
        if (sync.waiting >= 0) details << trPlural("settings.shopServer.waiting", sync.waiting);
        details << (sync.lastSync.isValid()
                        ? trKey("settings.shopServer.lastSync",
                                {{QStringLiteral("time"), DateTimeFormat::dateTime(sync.lastSync.toLocalTime())}})
                        : trKey("settings.shopServer.neverSynced"));
    } else {
        details << trKey("settings.shopServer.notJoinedHint");
    }
    details_->setText(details.join(QStringLiteral(" · ")));
    renderProgress(sync, s.link.has_value());

    QString problem;
    using Problem = ShopServerState::JoinProblem;
    switch (s.joinProblem) {
    case Problem::none: break;
    case Problem::missingField: problem = trKey("settings.shopServer.joinProblem.missingField"); break;
    case Problem::invalidPort: problem = trKey("settings.shopServer.joinProblem.invalidPort"); break;
    case Problem::invalidTillCode: problem = trKey("settings.shopServer.joinProblem.invalidTillCode"); break;
    case Problem::notSaved: problem = trKey("settings.shopServer.joinProblem.notSaved"); break;
    case Problem::certificateUnreadable:
        problem = trKey("settings.shopServer.joinProblem.certificateUnreadable");
        break;
    case Problem::server: problem = joinFailureText(s.serverProblem.value_or(ServerErrorKind::server)); break;
    }
    if (problem.isEmpty() && s.link && (sync.state == State::offline || sync.state == State::refused)) {
        problem = sync.problem ? trKey(problemKey(*sync.problem))
                               : trKey(sync.localProblem ? "settings.shopServer.problem.local"
                                                         : "settings.shopServer.problem.server");
    } else if (problem.isEmpty() && s.link && sync.localProblem) {
        problem = trKey("settings.shopServer.problem.local");
    }
    if (s.link && sync.clockOffsetSeconds) {
        const qint64 offset = *sync.clockOffsetSeconds;
        if (offset > till_sync::ServerClock::kToleranceSeconds || offset < -till_sync::ServerClock::kToleranceSeconds)
            problem = problem.isEmpty() ? clockText(offset) : problem + QLatin1Char('\n') + clockText(offset);
    }
    problem_->setText(problem);
    problem_->setVisible(!problem.isEmpty());

    QStringList notes;
    if (s.link && sync.noteCount > 0) {
        notes << trPlural("settings.shopServer.notes.count", sync.noteCount);
        for (const SyncNote& note : sync.notes) notes << QStringLiteral("• ") + noteText(note);
    }
    if (s.link)
        for (const SetAsideCount& held : sync.setAside)
            if (held.count > 0) notes << QStringLiteral("• ") + setAsideText(held);
    notes_->setText(notes.join(QLatin1Char('\n')));
    notes_->setVisible(!notes.isEmpty());

    join_->setLabel(trKey(s.link ? "settings.shopServer.update" : "settings.shopServer.join"));
    join_->setLoading(s.joining);
    join_->setEnabled(!s.joining);
    leave_->setEnabled(s.link.has_value() && !s.joining);
}

void ShopServerSection::renderProgress(const SyncStatus& sync, bool joined) {
    const bool shown = joined && sync.toReceive > 0;
    progress_->setVisible(shown);
    if (!shown) return;
    const bool finished = sync.received >= sync.toReceive;
    progressLabel_->setText(finished
                                ? trPlural("settings.shopServer.received", sync.toReceive)
                                : trPlural("settings.shopServer.receiving", sync.toReceive,
                                           {{QStringLiteral("applied"), displayLocale().toString(sync.received)}}));
    progressBar_->setFraction(static_cast<double>(sync.received) / static_cast<double>(sync.toReceive));
}

QWidget* makeShopServerCard() {
    ServiceLocator& locator = serviceLocator();
    auto cubit = std::make_shared<ShopServerCubit>(locator.get<ShopServerLinkStore>(), locator.get<SyncService>(),
                                                   locator.get<DatabaseService>());
    return new ShopServerSection(cubit);
}

}  // namespace shop_server
