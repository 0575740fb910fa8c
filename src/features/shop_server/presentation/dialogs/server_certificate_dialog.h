#pragma once

#include "features/shop_server/data/server/server_certificate.h"
#include "features/shop_server/data/services/shop_server_link.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QWidget;

namespace shop_server {

// Asks whether the certificate's fingerprint is the shop server's; true when the person says
// so. A certificate that is not self-signed cannot be pinned alone: the dialog says to give
// the shop's CA file instead and answers false.
QCoro::Task<bool> askServerFingerprint(QWidget* parent, ServerCertificate certificate);

// Before a till joins over TLS: takes the certificate the server presents, without logging
// in, and asks the person to confirm its fingerprint, unless it is the one the current link
// already pins. Answers the link that pins it (its file kept by `store`); the link as given
// when nothing is to be confirmed (a local socket, the shop's CA file given, a server that
// cannot be reached or offers no TLS: the join then says why); nothing when the person did
// not confirm it.
QCoro::Task<std::optional<ShopServerLink>> trustServerCertificate(QWidget* parent, ShopServerLink link,
                                                                  std::optional<ShopServerLink> current,
                                                                  std::shared_ptr<ShopServerLinkStore> store);

}  // namespace shop_server
