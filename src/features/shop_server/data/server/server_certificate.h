#pragma once

#include "features/shop_server/data/server/pg_connection.h"

#include <string>

namespace shop_server {

// The certificate a shop server presents for TLS.
struct ServerCertificate {
    std::string pem;
    // SHA-256 as `openssl x509 -noout -fingerprint -sha256` prints it ("AB:CD:…"), for the
    // person joining to compare with what the server's administrator reads there.
    std::string fingerprint;
    // Signed by itself, so it can be trusted alone; another needs the CA that signed it.
    bool selfSigned = false;
};

// Asks the server at the address's host and port for TLS as a PostgreSQL client does (the
// SSLRequest), completes the handshake without judging the certificate and takes it. The
// connection closes before any login: no user name or password is sent. Throws ServerError:
// tlsUnavailable when the server offers no TLS, unreachable otherwise. Waits up to the
// address's connect timeout, or until `cancel` (a file descriptor) becomes readable: run it
// off the window's thread.
ServerCertificate fetchServerCertificate(const ServerAddress& address, int cancel = -1);

}  // namespace shop_server
