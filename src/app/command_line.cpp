#include "app/command_line.h"

#include "core/database/consistency_check.h"
#include "core/database/search_fold_function.h"
#include "core/localization/locale_texts.h"
#include "core/localization/localization.h"
#include "features/shop_server/data/server/server_schema.h"

#include <SQLiteCpp/Database.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

namespace {

void printTo(std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

QString optionText(bool translated, const char* key) { return translated ? trKey(key) : QString(); }

// Without texts until the translations can be read, which takes an application object.
struct CommandOptions {
    explicit CommandOptions(bool translated)
        : help({QStringLiteral("h"), QStringLiteral("help")}, optionText(translated, "commandLine.help")),
          version({QStringLiteral("v"), QStringLiteral("version")}, optionText(translated, "commandLine.version")),
          checkData(QStringLiteral("check-data"), optionText(translated, "commandLine.checkDataOption"),
                    translated ? trKey("commandLine.fileValue") : QStringLiteral("file")),
          initShopServer(QStringLiteral("init-shop-server"), optionText(translated, "commandLine.initShopServerOption"),
                         translated ? trKey("commandLine.connectionValue") : QStringLiteral("connection")),
          tillRole(QStringLiteral("till-role"), optionText(translated, "commandLine.tillRoleOption"),
                   translated ? trKey("commandLine.roleValue") : QStringLiteral("role"), QStringLiteral("ambrel_till")),
          translated_(translated) {}

    void addTo(QCommandLineParser& parser) const {
        parser.setApplicationDescription(optionText(translated_, "commandLine.description"));
        parser.addOptions({help, version, checkData, initShopServer, tillRole});
        parser.addPositionalArgument(QStringLiteral("link"), optionText(translated_, "commandLine.link"),
                                     QStringLiteral("[link]"));
    }

    QCommandLineOption help;
    QCommandLineOption version;
    QCommandLineOption checkData;
    QCommandLineOption initShopServer;
    QCommandLineOption tillRole;

private:
    bool translated_;
};

}  // namespace

namespace CommandLine {

std::optional<int> handle(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    {
        const CommandOptions bare(false);
        QCommandLineParser parser;
        bare.addTo(parser);
        if (parser.parse(arguments) && !parser.isSet(bare.help) && !parser.isSet(bare.version) &&
            !parser.isSet(bare.checkData) && !parser.isSet(bare.initShopServer))
            return std::nullopt;
    }

    // Not the window's application object: the help names the program as it was called, and
    // the translations are found beside it.
    QCoreApplication application(argc, argv);
    // The texts follow the system's language; the language chosen in the window is a
    // preference that only a window run reads and writes.
    Localization::instance().loadWithoutSaving(
        Localization::resolveStartLocale(std::nullopt, QLocale::system().name()));
    const CommandOptions options(true);
    QCommandLineParser parser;
    options.addTo(parser);
    if (!parser.parse(arguments)) {
        printTo(stderr, parser.errorText() + QStringLiteral("\n\n") + parser.helpText());
        return kUsageError;
    }
    if (parser.isSet(options.help)) {
        printTo(stdout, parser.helpText());
        return 0;
    }
    if (parser.isSet(options.version)) {
        printTo(stdout, QCoreApplication::applicationName() + QLatin1Char(' ') +
                            QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return 0;
    }
    if (parser.isSet(options.initShopServer))
        return CommandLine::initShopServer(parser.value(options.initShopServer), parser.value(options.tillRole));
    return CommandLine::checkData(parser.value(options.checkData));
}

int checkData(const QString& path) {
    const QVariantMap file{{QStringLiteral("file"), path}};
    try {
        // Read-only: a check must never be what changes the shop's file.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        SearchFoldFunction::install(db);
        const QStringList findings = ConsistencyCheck::findings(db);
        // Notes (a recorded restore) tell what happened to the file and fail nothing.
        const QStringList notes = ConsistencyCheck::notes(db);
        for (const QString& note : notes) printTo(stdout, note + QLatin1Char('\n'));
        for (const QString& finding : findings) printTo(stdout, finding + QLatin1Char('\n'));
        if (findings.isEmpty()) {
            // A sound file's notes are the whole answer (the exit status says it is sound).
            if (notes.isEmpty()) printTo(stdout, trKey("commandLine.checkDataSound", file) + QLatin1Char('\n'));
            return 0;
        }
        QVariantMap counted = file;
        counted.insert(QStringLiteral("count"), findings.size());
        printTo(stdout, trKey("commandLine.checkDataFindings", counted) + QLatin1Char('\n'));
        return 1;
    } catch (const std::exception& e) {
        QVariantMap failed = file;
        failed.insert(QStringLiteral("error"), QString::fromUtf8(e.what()));
        printTo(stderr, trKey("commandLine.checkDataFailed", failed) + QLatin1Char('\n'));
        return 1;
    }
}

int initShopServer(const QString& connection, const QString& role) {
    QVariantMap values{{QStringLiteral("role"), role}};
    // The tills' password comes on standard input, never as an argument that every user of
    // the machine can read in the process list; typed at a terminal, it is not echoed.
    const bool terminal = isatty(STDIN_FILENO) != 0;
    const auto ask = [terminal, &values](const char* prompt) {
        termios saved{};
        if (terminal) {
            printTo(stderr, trKey(prompt, values));
            tcgetattr(STDIN_FILENO, &saved);
            termios quiet = saved;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        }
        std::string answer;
        std::getline(std::cin, answer);
        if (terminal) {
            tcsetattr(STDIN_FILENO, TCSANOW, &saved);
            printTo(stderr, QStringLiteral("\n"));
        }
        return answer;
    };
    const std::string password = ask("commandLine.initShopServerPassword");
    if (password.empty()) {
        printTo(stderr, trKey("commandLine.initShopServerNoPassword", values) + QLatin1Char('\n'));
        return 1;
    }
    // Typed unseen, it is typed twice; a script's line is what the script holds.
    if (terminal && ask("commandLine.initShopServerPasswordAgain") != password) {
        printTo(stderr, trKey("commandLine.initShopServerPasswordMismatch", values) + QLatin1Char('\n'));
        return 1;
    }
    try {
        auto server = shop_server::PgConnection::openText(connection.toStdString());
        const int found = shop_server::ServerSchema::upgrade(*server);
        shop_server::ServerSchema::grantTillRole(*server, role.toStdString(), password);
        values.insert(QStringLiteral("from"), found);
        values.insert(QStringLiteral("version"), shop_server::ServerSchema::kVersion);
        printTo(stdout,
                trKey(found == 0 ? "commandLine.initShopServerCreated" : "commandLine.initShopServerUpgraded", values) +
                    QLatin1Char('\n'));
        return 0;
    } catch (const std::exception& e) {
        values.insert(QStringLiteral("error"), QString::fromUtf8(e.what()));
        printTo(stderr, trKey("commandLine.initShopServerFailed", values) + QLatin1Char('\n'));
        return 1;
    }
}

}  // namespace CommandLine
