#include "main/app/Launch.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>

#include "main/app/Version.h"
#include "platform/desktop/InstanceChannel.h"

namespace qv {

namespace {

// The options as the usage lists them. Only an unknown option is refused: "--album" without its
// folder, or beside other arguments, is left to the album's own reading, which ignores it.
std::optional<LaunchArguments::Answer> answerOf(const std::vector<std::string>& arguments) {
    QStringList line;
    for (const std::string& a : arguments) line << QString::fromStdString(a);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The shelf of keepsakes on the desktop."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Print this usage and end."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Print the version and end."));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(
        {QStringLiteral("demo"), QStringLiteral("A demonstration run on a throwaway collection.")});
    parser.addOption({QStringLiteral("album"),
                      QStringLiteral("Load FOLDER as the album (its only other argument)."),
                      QStringLiteral("FOLDER")});
    parser.addPositionalArgument(QStringLiteral("gifts"), QStringLiteral("Gift files to open."),
                                 QStringLiteral("[GIFT...]"));
    const bool parsed = parser.parse(line);

    // The usage names the program of this command line, whether or not an application object
    // (whose program the parser would name) exists yet.
    const QString program = arguments.empty()
                                ? QStringLiteral("quorvel")
                                : QFileInfo(QString::fromStdString(arguments.front())).fileName();
    QString text = parser.helpText();
    const QString usagePrefix = QStringLiteral("Usage: ");
    if (const qsizetype end = text.indexOf(QStringLiteral(" [options]"));
        text.startsWith(usagePrefix) && end > usagePrefix.size())
        text.replace(usagePrefix.size(), end - usagePrefix.size(), program);
    const std::string usage = text.toStdString();
    if (!parsed && !parser.unknownOptionNames().isEmpty())
        return LaunchArguments::Answer{.status = 2,
                                       .output = {},
                                       .error = program.toStdString() + ": " +
                                                parser.errorText().toStdString() + "\n" + usage};
    if (parser.isSet(help))
        return LaunchArguments::Answer{.status = 0, .output = usage, .error = {}};
    if (parser.isSet(version))
        return LaunchArguments::Answer{
            .status = 0, .output = std::string("Quorvel ") + quorvelVersion + "\n", .error = {}};
    return std::nullopt;
}

}  // namespace

LaunchArguments LaunchArguments::read(std::vector<std::string> arguments) {
    LaunchArguments launch;
    // Files first, so that a gift whose name is "--album" or "--demo" is not read as an option.
    launch.gifts = desktop::takeFileArguments(arguments);
    launch.demo = arguments.size() > 1 &&
                  std::find(arguments.begin() + 1, arguments.end(), "--demo") != arguments.end();
    launch.answer = answerOf(arguments);
    launch.remaining = std::move(arguments);
    return launch;
}

}  // namespace qv
