#include "app/command_line.h"

#include "core/database/consistency_check.h"
#include "core/localization/localization.h"

#include <SQLiteCpp/Database.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLocale>

#include <cstdio>
#include <exception>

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
          translated_(translated) {}

    void addTo(QCommandLineParser& parser) const {
        parser.setApplicationDescription(optionText(translated_, "commandLine.description"));
        parser.addOptions({help, version, checkData});
        parser.addPositionalArgument(QStringLiteral("link"), optionText(translated_, "commandLine.link"),
                                     QStringLiteral("[link]"));
    }

    QCommandLineOption help;
    QCommandLineOption version;
    QCommandLineOption checkData;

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
            !parser.isSet(bare.checkData))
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
    return CommandLine::checkData(parser.value(options.checkData));
}

int checkData(const QString& path) {
    const QVariantMap file{{QStringLiteral("file"), path}};
    try {
        // Read-only: a check must never be what changes the shop's file.
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        const QStringList findings = ConsistencyCheck::findings(db);
        for (const QString& finding : findings) printTo(stdout, finding + QLatin1Char('\n'));
        if (findings.isEmpty()) {
            printTo(stdout, trKey("commandLine.checkDataSound", file) + QLatin1Char('\n'));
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

}  // namespace CommandLine
