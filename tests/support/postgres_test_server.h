#pragma once

#include <QString>

#include <map>
#include <string>

// A PostgreSQL server of the test's own: a cluster made by initdb in a new folder below the
// system's temporary folder, started by pg_ctl on a free port of 127.0.0.1 and a socket in
// that folder, stopped and removed at destruction. initdb refuses to run as root, so a test
// running as root makes the cluster as the "postgres" system user, who owns the folder.
// The cluster's superuser is kAdminUser with kAdminPassword; every login takes a password
// (scram-sha-256), so a wrong one is refused as on a real shop server.
class PostgresTestServer {
public:
    static inline const QString kAdminUser = QStringLiteral("ambrel_admin");
    static inline const QString kAdminPassword = QStringLiteral("admin-secret");

    // Makes and starts the cluster; throws std::runtime_error with pg_ctl's log on failure.
    PostgresTestServer();
    ~PostgresTestServer();
    PostgresTestServer(const PostgresTestServer&) = delete;
    PostgresTestServer& operator=(const PostgresTestServer&) = delete;

    QString socketFolder() const { return folder_; }
    int port() const { return port_; }
    bool running() const { return running_; }

    // Stops the server: "fast" closes the sessions and checkpoints; "immediate" stops every
    // process at once, as a power cut would (the next start recovers from the log).
    void stop(bool immediate = false);
    // Starts it again on the same port and folder; pg_ctl waits until it takes connections.
    void start();
    // Offers TLS from now on, with a new certificate made by openssl for `name` (restarts):
    // self-signed, or signed by the test's own certificate authority (authorityFile()). A
    // name that is an IP address is in the certificate as one, as a verifying client wants.
    void offerTls(const QString& name = QStringLiteral("localhost"), bool signedByAuthority = false);
    // The certificate the server presents, once it offers TLS.
    QString certificateFile() const;
    // The certificate of the authority that signs the server's certificate when asked to,
    // made with the first such certificate.
    QString authorityFile() const;

    // Runs one SQL text as the superuser through psql on the socket, on database `database`
    // (the cluster's "postgres" database when empty); throws with psql's message on failure
    // and answers what it printed (unaligned, tuples only).
    QString psql(const QString& sql, const QString& database = QString()) const;

    // libpq connection keywords for the socket: host, port, dbname, user, password.
    std::map<std::string, std::string> connection(const QString& database, const QString& user,
                                                  const QString& password) const;

private:
    void setUp();
    void runTool(const QString& tool, const QStringList& arguments, bool asServerUser) const;

    QString binFolder_;
    QString folder_;
    QString dataFolder_;
    int port_ = 0;
    bool running_ = false;
    unsigned serverUid_ = 0;
    unsigned serverGid_ = 0;
    bool switchUser_ = false;
    bool tlsOffered_ = false;
};
