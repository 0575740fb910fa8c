#include "support/postgres_test_server.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace {

// The newest installed server's programs (Debian keeps them off the PATH), else the PATH's.
QString findBinFolder() {
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    auto entries = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        const QString bin = versions.filePath(*it + QStringLiteral("/bin"));
        if (QFile::exists(bin + QStringLiteral("/initdb"))) return bin;
    }
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("initdb"));
    if (onPath.isEmpty()) throw std::runtime_error("PostgresTestServer: initdb is not installed (scripts/setup)");
    return QFileInfo(onPath).absolutePath();
}

int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("PostgresTestServer: no free port");
    return probe.serverPort();
}

QString readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

}  // namespace

PostgresTestServer::PostgresTestServer() : binFolder_(findBinFolder()) {
    QByteArray pattern = QFile::encodeName(QDir::tempPath() + QStringLiteral("/ambrel-pg-XXXXXX"));
    if (!mkdtemp(pattern.data())) throw std::runtime_error("PostgresTestServer: cannot make a folder");
    folder_ = QFile::decodeName(pattern);
    dataFolder_ = folder_ + QStringLiteral("/data");
    // A cluster that never started still takes tens of megabytes: a disk that filled up
    // during a run must not keep filling with the tries that failed.
    try {
        setUp();
    } catch (...) {
        QDir(folder_).removeRecursively();
        throw;
    }
}

void PostgresTestServer::setUp() {
    const QString passwordFile = folder_ + QStringLiteral("/admin-password");
    {
        QFile file(passwordFile);
        if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("PostgresTestServer: cannot write a file");
        file.write(kAdminPassword.toUtf8() + '\n');
    }
    if (geteuid() == 0) {
        const passwd* user = getpwnam("postgres");
        if (!user) throw std::runtime_error("PostgresTestServer: running as root needs the postgres system user");
        switchUser_ = true;
        serverUid_ = user->pw_uid;
        serverGid_ = user->pw_gid;
        const QByteArray folder = QFile::encodeName(folder_);
        const QByteArray password = QFile::encodeName(passwordFile);
        if (chown(folder.constData(), serverUid_, serverGid_) != 0 ||
            chown(password.constData(), serverUid_, serverGid_) != 0)
            throw std::runtime_error("PostgresTestServer: cannot give the folder to postgres");
    }

    runTool(QStringLiteral("initdb"),
            {QStringLiteral("-D"), dataFolder_, QStringLiteral("-U"), kAdminUser, QStringLiteral("--pwfile"),
             passwordFile, QStringLiteral("--auth=scram-sha-256"), QStringLiteral("-E"), QStringLiteral("UTF8"),
             QStringLiteral("--no-locale"), QStringLiteral("--no-sync")},
            true);
    QFile::remove(passwordFile);

    // A test cluster: durability against a machine crash is not what the tests check (a
    // stopped server still recovers from its log), so it skips the disk flushes.
    QFile conf(dataFolder_ + QStringLiteral("/postgresql.conf"));
    if (!conf.open(QIODevice::Append)) throw std::runtime_error("PostgresTestServer: cannot write postgresql.conf");
    conf.write(QStringLiteral("\nlisten_addresses = '127.0.0.1'\nunix_socket_directories = '%1'\n"
                              "fsync = off\nfull_page_writes = off\nmax_connections = 50\n")
                   .arg(folder_)
                   .toUtf8());
    conf.close();
    port_ = freePort();
    start();
}

PostgresTestServer::~PostgresTestServer() {
    try {
        if (running_) stop(true);
    } catch (...) {
    }
    QDir(folder_).removeRecursively();
}

QString PostgresTestServer::certificateFile() const { return dataFolder_ + QStringLiteral("/server.crt"); }

QString PostgresTestServer::authorityFile() const { return folder_ + QStringLiteral("/authority.crt"); }

void PostgresTestServer::offerTls(const QString& name, bool signedByAuthority) {
    const auto openssl = [](const QStringList& arguments) {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("openssl"), arguments);
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            throw std::runtime_error("PostgresTestServer: openssl failed: " + process.readAll().toStdString());
    };
    const QString key = dataFolder_ + QStringLiteral("/server.key");
    const QString certificate = certificateFile();
    const bool numeric = !QHostAddress(name).isNull();
    const QString alternative =
        (numeric ? QStringLiteral("subjectAltName=IP:") : QStringLiteral("subjectAltName=DNS:")) + name;
    if (!signedByAuthority) {
        openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-x509"), QStringLiteral("-days"),
                 QStringLiteral("2"), QStringLiteral("-nodes"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                 QStringLiteral("-addext"), alternative, QStringLiteral("-keyout"), key, QStringLiteral("-out"),
                 certificate});
    } else {
        const QString authorityKey = folder_ + QStringLiteral("/authority.key");
        if (!QFile::exists(authorityFile()))
            openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-x509"), QStringLiteral("-days"),
                     QStringLiteral("2"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                     QStringLiteral("/CN=Test shop authority"), QStringLiteral("-keyout"), authorityKey,
                     QStringLiteral("-out"), authorityFile()});
        const QString request = folder_ + QStringLiteral("/server.csr");
        openssl({QStringLiteral("req"), QStringLiteral("-new"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                 QStringLiteral("/CN=") + name, QStringLiteral("-addext"), alternative, QStringLiteral("-keyout"), key,
                 QStringLiteral("-out"), request});
        openssl({QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-days"), QStringLiteral("2"),
                 QStringLiteral("-in"), request, QStringLiteral("-CA"), authorityFile(), QStringLiteral("-CAkey"),
                 authorityKey, QStringLiteral("-CAcreateserial"), QStringLiteral("-copy_extensions"),
                 QStringLiteral("copy"), QStringLiteral("-out"), certificate});
    }
    // The server refuses a key others may read.
    QFile::setPermissions(key, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (switchUser_) {
        for (const QString& file : {key, certificate}) {
            if (chown(QFile::encodeName(file).constData(), serverUid_, serverGid_) != 0)
                throw std::runtime_error("PostgresTestServer: cannot give the certificate to postgres");
        }
    }
    if (!tlsOffered_) {
        QFile conf(dataFolder_ + QStringLiteral("/postgresql.conf"));
        if (!conf.open(QIODevice::Append)) throw std::runtime_error("PostgresTestServer: cannot write postgresql.conf");
        conf.write("ssl = on\nssl_cert_file = 'server.crt'\nssl_key_file = 'server.key'\n");
        tlsOffered_ = true;
    }
    if (running_) stop();
    start();
}

void PostgresTestServer::start() {
    runTool(QStringLiteral("pg_ctl"),
            {QStringLiteral("start"), QStringLiteral("-D"), dataFolder_, QStringLiteral("-l"),
             folder_ + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("120"),
             QStringLiteral("-o"), QStringLiteral("-p %1").arg(port_)},
            true);
    running_ = true;
}

void PostgresTestServer::stop(bool immediate) {
    runTool(
        QStringLiteral("pg_ctl"),
        {QStringLiteral("stop"), QStringLiteral("-D"), dataFolder_, QStringLiteral("-w"), QStringLiteral("-t"),
         QStringLiteral("120"), QStringLiteral("-m"), immediate ? QStringLiteral("immediate") : QStringLiteral("fast")},
        true);
    running_ = false;
}

void PostgresTestServer::runTool(const QString& tool, const QStringList& arguments, bool asServerUser) const {
    QProcess process;
    process.setProgram(binFolder_ + QLatin1Char('/') + tool);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder_);
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (asServerUser && switchUser_) {
        const uid_t uid = serverUid_;
        const gid_t gid = serverGid_;
        process.setChildProcessModifier([uid, gid] {
            if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) _exit(127);
        });
    }
    process.start();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(process.readAll());
        throw std::runtime_error(QStringLiteral("PostgresTestServer: %1 failed: %2\n%3")
                                     .arg(tool, output, readAll(folder_ + QStringLiteral("/server.log")))
                                     .toStdString());
    }
}

QString PostgresTestServer::psql(const QString& sql, const QString& database) const {
    QProcess process;
    process.setProgram(binFolder_ + QStringLiteral("/psql"));
    process.setArguments({QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                          QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), folder_,
                          QStringLiteral("-p"), QString::number(port_), QStringLiteral("-U"), kAdminUser,
                          QStringLiteral("-d"), database.isEmpty() ? QStringLiteral("postgres") : database,
                          QStringLiteral("-c"), sql});
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), kAdminPassword);
    process.setProcessEnvironment(environment);
    process.start();
    process.waitForFinished(-1);
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(
            QStringLiteral("psql failed: %1").arg(QString::fromUtf8(process.readAllStandardError())).toStdString());
    return output.trimmed();
}

std::map<std::string, std::string> PostgresTestServer::connection(const QString& database, const QString& user,
                                                                  const QString& password) const {
    return {{"host", folder_.toStdString()},
            {"port", std::to_string(port_)},
            {"dbname", database.toStdString()},
            {"user", user.toStdString()},
            {"password", password.toStdString()}};
}
