#include "features/shop_server/presentation/dialogs/server_certificate_dialog.h"

#include "core/dialogs/app_confirm_dialog.h"
#include "core/dialogs/dialog_utils.h"
#include "core/localization/bidi_text.h"
#include "core/localization/localization.h"
#include "core/theme/app_text_styles.h"
#include "core/widgets/app_label.h"
#include "core/widgets/decorated_box.h"

#include <QCoro/QCoroFuture>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <variant>

namespace shop_server {

QCoro::Task<bool> askServerFingerprint(QWidget* parent, ServerCertificate certificate) {
    const bool pinnable = certificate.selfSigned;
    auto* dialog = new AppConfirmDialog(
        AppConfirmDialog::Options{
            .title = trKey(pinnable ? "settings.shopServer.certificate.title"
                                    : "settings.shopServer.certificate.needsCaTitle"),
            .message = trKey(
                pinnable ? "settings.shopServer.certificate.message" : "settings.shopServer.certificate.needsCaMessage",
                {{QStringLiteral("command"),
                  BidiText::leftToRight(QStringLiteral("openssl x509 -noout -fingerprint -sha256 -in "
                                                       "/etc/ssl/certs/ssl-cert-snakeoil.pem"))}}),
            .onConfirm = {},
            .icon = QStringLiteral("verified_user"),
            .iconColor = QColor::fromRgba(0xFF1A5FBA),
            .iconBackgroundColor = QColor(0x1A, 0x5F, 0xBA, 0x1A),
            .confirmLabel = trKey("settings.shopServer.certificate.confirm")},
        parent);
    dialog->setObjectName(QStringLiteral("ServerFingerprintDialog"));
    // Below the words, in lines of eight bytes that read left to right in either language, to
    // be compared a group at a time.
    if (auto* column = qobject_cast<QBoxLayout*>(dialog->card()->layout())) {
        auto* groups = new QWidget(dialog->card());
        groups->setObjectName(QStringLiteral("fingerprint"));
        groups->setLayoutDirection(Qt::LeftToRight);
        auto* lines = new QVBoxLayout(groups);
        lines->setContentsMargins(0, 12, 0, 0);
        lines->setSpacing(2);
        const QStringList bytes = QString::fromStdString(certificate.fingerprint).split(QLatin1Char(':'));
        for (qsizetype first = 0; first < bytes.size(); first += 8) {
            auto* line = new AppLabel(bytes.mid(first, 8).join(QLatin1Char(':')),
                                      AppTextStyles::mono().withColor(QColor::fromRgba(0xFF1B1B1F)), groups);
            line->setMaxLines(1);
            lines->addWidget(line);
        }
        column->insertWidget(column->indexOf(dialog->messageLabel()) + 1, groups);
    }
    if (!pinnable) {
        dialog->confirmButton()->hide();
        dialog->cancelButton()->setText(trKey("settings.shopServer.certificate.close"));
    }
    auto answer = awaitDialog(dialog);
    const bool confirmed = co_await answer == QDialog::Accepted;
    if (!pinnable) co_return false;
    co_return confirmed;
}

QCoro::Task<std::optional<ShopServerLink>> trustServerCertificate(QWidget* parent, ShopServerLink link,
                                                                  std::optional<ShopServerLink> current,
                                                                  std::shared_ptr<ShopServerLinkStore> store) {
    if (link.address.verifyHostName || link.address.host.trimmed().startsWith(QLatin1Char('/'))) co_return link;
    QPointer<QWidget> alive(parent);
    ServerAddress address = link.address;
    address.host = address.host.trimmed();
    using Probe = std::variant<ServerCertificate, ServerErrorKind>;
    auto probing = QtConcurrent::run([address]() -> Probe {
        try {
            return fetchServerCertificate(address);
        } catch (const ServerError& error) {
            return error.kind();
        }
    });
    const Probe probe = co_await probing;
    if (!alive) co_return std::nullopt;
    const bool samePlace = current && current->address.host == address.host && current->address.port == address.port;
    if (std::holds_alternative<ServerErrorKind>(probe)) {
        // A server this till checked before stays checked: one that offers no TLS now is
        // refused rather than sent the password in the clear.
        if (samePlace && !current->address.trustedCertificates.isEmpty()) {
            link.address.trustedCertificates = current->address.trustedCertificates;
            link.fingerprint = current->fingerprint;
        }
        co_return link;
    }
    const auto& certificate = std::get<ServerCertificate>(probe);
    const QString fingerprint = QString::fromStdString(certificate.fingerprint);
    if (samePlace && current->fingerprint == fingerprint &&
        QFileInfo(current->address.trustedCertificates).isReadable()) {
        link.address.trustedCertificates = current->address.trustedCertificates;
        link.fingerprint = fingerprint;
        co_return link;
    }
    auto asking = askServerFingerprint(parent, certificate);
    if (!co_await asking || !alive) co_return std::nullopt;
    // Not written, the join names the file it cannot read rather than go on unchecked.
    link.address.trustedCertificates = store->keepCertificate(certificate.pem, fingerprint);
    link.fingerprint = fingerprint;
    co_return link;
}

}  // namespace shop_server
