#include "features/shop_server/data/server/server_certificate.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace shop_server {

namespace {

using Clock = std::chrono::steady_clock;

// OpenSSL is loaded with the first probe, not with the program, as libpq is (which brings the
// same library): a shop without a shop server never holds TLS. Its macros call SSL_ctrl,
// SSL_CTX_ctrl and BIO_ctrl, which are called here directly.
// clang-format off
#define AMBREL_OPENSSL_FUNCTIONS(X) \
    X(TLS_client_method)            \
    X(SSL_CTX_new)                  \
    X(SSL_CTX_free)                 \
    X(SSL_CTX_ctrl)                 \
    X(SSL_CTX_set_verify)           \
    X(SSL_new)                      \
    X(SSL_free)                     \
    X(SSL_set_fd)                   \
    X(SSL_ctrl)                     \
    X(SSL_connect)                  \
    X(SSL_get_error)                \
    X(SSL_get1_peer_certificate)    \
    X(X509_free)                    \
    X(X509_digest)                  \
    X(X509_self_signed)             \
    X(EVP_sha256)                   \
    X(BIO_new)                      \
    X(BIO_s_mem)                    \
    X(BIO_free)                     \
    X(BIO_ctrl)                     \
    X(PEM_write_bio_X509)           \
    X(ERR_get_error)                \
    X(ERR_clear_error)              \
    X(ERR_error_string_n)
// clang-format on

struct OpenSsl {
#define AMBREL_OPENSSL_MEMBER(name) decltype(&::name) name = nullptr;
    AMBREL_OPENSSL_FUNCTIONS(AMBREL_OPENSSL_MEMBER)
#undef AMBREL_OPENSSL_MEMBER
};

// Throws ServerError when the library or one of its functions is missing; the next use tries
// again. dlsym on the library's handle finds libcrypto's functions through it.
const OpenSsl& openssl() {
    static const OpenSsl loaded = [] {
        OpenSsl api;
        void* library = dlopen("libssl.so.3", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            throw ServerError(ServerErrorKind::unreachable,
                              std::string("the TLS library could not be loaded: ") + (why ? why : ""));
        }
#define AMBREL_OPENSSL_LOAD(name)                                           \
    api.name = reinterpret_cast<decltype(api.name)>(dlsym(library, #name)); \
    if (!api.name) throw ServerError(ServerErrorKind::unreachable, "the TLS library lacks " #name);
        AMBREL_OPENSSL_FUNCTIONS(AMBREL_OPENSSL_LOAD)
#undef AMBREL_OPENSSL_LOAD
        return api;
    }();
    return loaded;
}

#undef AMBREL_OPENSSL_FUNCTIONS

// The code of PostgreSQL's SSLRequest: 1234 in the high half, 5679 in the low.
constexpr unsigned char kSslRequest[8] = {0, 0, 0, 8, 0x04, 0xD2, 0x16, 0x2F};

struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0) ::close(fd);
    }
};

[[noreturn]] void unreachable(const std::string& why) { throw ServerError(ServerErrorKind::unreachable, why); }

// Waits until the socket is ready for `events`; gives up at the deadline or on a cancel.
void await(int fd, short events, Clock::time_point deadline, int cancel) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) unreachable("timed out");
        pollfd fds[2] = {{fd, events, 0}, {cancel, POLLIN, 0}};
        const int ready = ::poll(fds, cancel >= 0 ? 2 : 1, static_cast<int>(left));
        if (ready < 0) continue;
        if (cancel >= 0 && (fds[1].revents & POLLIN)) unreachable("cancelled");
        if (ready > 0) return;
    }
}

// The first of the host's addresses that takes a connection.
void connectTo(Socket& socket, const ServerAddress& address, Clock::time_point deadline, int cancel) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string host = address.host.toStdString();
    const std::string port = std::to_string(address.port);
    if (const int failed = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); failed != 0)
        unreachable(std::string("the server's name was not found: ") + ::gai_strerror(failed));
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> addresses(found, ::freeaddrinfo);
    std::string why = "no address";
    for (const addrinfo* a = found; a; a = a->ai_next) {
        Socket attempt;
        attempt.fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (attempt.fd < 0) continue;
        if (::connect(attempt.fd, a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                why = std::strerror(errno);
                continue;
            }
            await(attempt.fd, POLLOUT, deadline, cancel);
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(attempt.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
                why = std::strerror(error);
                continue;
            }
        }
        std::swap(socket.fd, attempt.fd);
        return;
    }
    unreachable("could not connect: " + why);
}

std::string opensslError() {
    const unsigned long code = openssl().ERR_get_error();
    openssl().ERR_clear_error();
    if (code == 0) return "the connection closed";
    std::array<char, 256> text{};
    openssl().ERR_error_string_n(code, text.data(), text.size());
    return text.data();
}

// The server's answer to the SSLRequest: 'S' to go on with TLS, 'N' when it offers none.
char askForTls(int fd, Clock::time_point deadline, int cancel) {
    size_t sent = 0;
    while (sent < sizeof kSslRequest) {
        await(fd, POLLOUT, deadline, cancel);
        const ssize_t n = ::send(fd, kSslRequest + sent, sizeof kSslRequest - sent, MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN && errno != EINTR) unreachable(std::strerror(errno));
        if (n > 0) sent += static_cast<size_t>(n);
    }
    for (;;) {
        await(fd, POLLIN, deadline, cancel);
        char answer = 0;
        const ssize_t n = ::recv(fd, &answer, 1, 0);
        if (n == 1) return answer;
        if (n == 0) unreachable("the server closed the connection");
        if (errno != EAGAIN && errno != EINTR) unreachable(std::strerror(errno));
    }
}

std::string fingerprintOf(X509* certificate) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (openssl().X509_digest(certificate, openssl().EVP_sha256(), digest.data(), &length) != 1)
        unreachable(opensslError());
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        std::array<char, 4> pair{};
        std::snprintf(pair.data(), pair.size(), i == 0 ? "%02X" : ":%02X", digest[i]);
        text += pair.data();
    }
    return text;
}

std::string pemOf(X509* certificate) {
    const std::unique_ptr<BIO, decltype(OpenSsl::BIO_free)> out(openssl().BIO_new(openssl().BIO_s_mem()),
                                                                openssl().BIO_free);
    if (!out || openssl().PEM_write_bio_X509(out.get(), certificate) != 1) unreachable(opensslError());
    char* data = nullptr;
    const long length = openssl().BIO_ctrl(out.get(), BIO_CTRL_INFO, 0, &data);
    return std::string(data, static_cast<size_t>(length));
}

}  // namespace

ServerCertificate fetchServerCertificate(const ServerAddress& address, int cancel) {
    const auto deadline = Clock::now() + std::chrono::seconds(address.connectTimeoutSeconds);
    Socket socket;
    connectTo(socket, address, deadline, cancel);
    const char answer = askForTls(socket.fd, deadline, cancel);
    if (answer == 'N') throw ServerError(ServerErrorKind::tlsUnavailable, "the server does not offer TLS");
    if (answer != 'S') unreachable("the server did not answer as a PostgreSQL server");

    openssl().ERR_clear_error();
    const std::unique_ptr<SSL_CTX, decltype(OpenSsl::SSL_CTX_free)> context(
        openssl().SSL_CTX_new(openssl().TLS_client_method()), openssl().SSL_CTX_free);
    if (!context) unreachable(opensslError());
    openssl().SSL_CTX_ctrl(context.get(), SSL_CTRL_SET_MIN_PROTO_VERSION, TLS1_2_VERSION, nullptr);
    // Whatever the certificate is, it is taken to be shown: the person judges it by its
    // fingerprint, and every later connection checks it.
    openssl().SSL_CTX_set_verify(context.get(), SSL_VERIFY_NONE, nullptr);
    const std::unique_ptr<SSL, decltype(OpenSsl::SSL_free)> tls(openssl().SSL_new(context.get()), openssl().SSL_free);
    if (!tls || openssl().SSL_set_fd(tls.get(), socket.fd) != 1) unreachable(opensslError());
    // The server name, as libpq sends it, for a server that holds a certificate per name.
    const std::string host = address.host.toStdString();
    std::array<unsigned char, sizeof(in6_addr)> numeric{};
    if (inet_pton(AF_INET, host.c_str(), numeric.data()) != 1 && inet_pton(AF_INET6, host.c_str(), numeric.data()) != 1)
        openssl().SSL_ctrl(tls.get(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                           const_cast<char*>(host.c_str()));
    for (;;) {
        const int done = openssl().SSL_connect(tls.get());
        if (done == 1) break;
        const int why = openssl().SSL_get_error(tls.get(), done);
        if (why == SSL_ERROR_WANT_READ) {
            await(socket.fd, POLLIN, deadline, cancel);
        } else if (why == SSL_ERROR_WANT_WRITE) {
            await(socket.fd, POLLOUT, deadline, cancel);
        } else {
            unreachable("the TLS handshake failed: " + opensslError());
        }
    }
    const std::unique_ptr<X509, decltype(OpenSsl::X509_free)> certificate(
        openssl().SSL_get1_peer_certificate(tls.get()), openssl().X509_free);
    if (!certificate) unreachable("the server presented no certificate");
    ServerCertificate taken;
    taken.pem = pemOf(certificate.get());
    taken.fingerprint = fingerprintOf(certificate.get());
    taken.selfSigned = openssl().X509_self_signed(certificate.get(), 1) == 1;
    return taken;
}

}  // namespace shop_server
