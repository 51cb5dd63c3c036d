/*
 * Turns the command line into a StartOptions value, checks whether a path can be a collection's
 * root, and picks the folder where the chooser opens. Nothing here prints or ends the program:
 * texts come back as strings, and the caller writes them and chooses the exit status. The texts
 * are translated at the moment of the call, so the translators have to be installed before.
 */
#include "StartOptions.h"

#include "Identity.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <system_error>

namespace app {
namespace {

// Gives the free functions here a tr() with the context "StartOptions"; translations are looked up
// under that name.
class StartTexts {
    Q_DECLARE_TR_FUNCTIONS(StartOptions)
};

QString ProgramName() {
    return QString::fromLatin1(identity::ProgramName);
}

// Needs a parser that already has its options and positional argument, since helpText() lists what
// was added. The usage line is replaced up to its line break, which stays.
QString HelpText(const QCommandLineParser& parser) {
    QString text = parser.helpText();
    // The parser names the program by the path it was started as: the usage line names it as
    // installed.
    text.replace(0, text.indexOf(QLatin1Char('\n')),
                 StartTexts::tr("Usage: %1 [options] [COLLECTION]").arg(ProgramName()));
    text += QLatin1Char('\n') +
            StartTexts::tr(
                "Exit status: 0 when the window is closed or the chooser is cancelled, 2 when\n"
                "COLLECTION is no folder that can be opened, holds no collection, or the\n"
                "command line is wrong.\n");
    return text;
}

} // namespace

QString OneLine(QString text) {
    // Each control character becomes one '?', so a line break in a folder's name cannot split the
    // message.
    for (QChar& c : text) {
        if (c.category() == QChar::Other_Control) {
            c = QLatin1Char('?');
        }
    }
    return ProgramName() + QStringLiteral(": ") + text;
}

StartOptions ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(StartTexts::tr(
        "Browses the catalogue of a content collection kept in folders: software, Java\n"
        "applications, melodies, manuals, articles, pictures and video. The collection's\n"
        "root folder holds the catalogue files in DB and the content in Data; the browser\n"
        "shows the items by section and tab, with a preview picture and a description,\n"
        "and opens an item's folder in the file manager. It writes nothing."));
    // The parser's own help option would also offer Qt's options, which are not read here.
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  StartTexts::tr("Shows this help and ends."));
    const QCommandLineOption version(
        {QStringLiteral("v"), QStringLiteral("version")},
        StartTexts::tr("Shows the program's name and version and ends."));
    const QCommandLineOption choose(
        QStringLiteral("choose"),
        StartTexts::tr("Without a COLLECTION, asks for the collection's folder in a folder "
                       "chooser that opens where removable media are mounted (/media/$USER or "
                       "/run/media/$USER), else in the home folder. A folder that holds no "
                       "collection is refused and the chooser asks again. Cancel ends the "
                       "program."));
    parser.addOptions({help, version, choose});
    // This serves the help text only: the parser accepts further positional arguments, so their
    // number is checked below.
    parser.addPositionalArgument(
        QStringLiteral("COLLECTION"),
        StartTexts::tr("The collection's root folder, the one that holds DB and Data. Without it, "
                       "the working folder is the collection."),
        QStringLiteral("[COLLECTION]"));

    StartOptions options;
    const auto fail = [&options](const QString& why) {
        options.action = StartOptions::Action::Fail;
        options.message =
            OneLine(why + QLatin1Char(' ') + StartTexts::tr("See %1 --help.").arg(ProgramName()));
        return options;
    };
    // parse() only reports, where process() would print and exit by itself. A parse error wins
    // over --help, --help over --version, and both over a surplus COLLECTION: "--help a b" shows
    // the help.
    if (!parser.parse(arguments)) {
        return fail(parser.errorText());
    }
    if (parser.isSet(help)) {
        options.action = StartOptions::Action::Help;
        options.message = HelpText(parser);
        return options;
    }
    if (parser.isSet(version)) {
        options.action = StartOptions::Action::Version;
        // The line break belongs to the text because main writes it with fputs, which adds none.
        options.message = ProgramName() + QLatin1Char(' ') +
                          QString::fromLatin1(identity::Version) + QLatin1Char('\n');
        return options;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() > 1) {
        return fail(StartTexts::tr("More than one COLLECTION given."));
    }
    if (!positional.isEmpty()) {
        options.collection = positional.first();
    }
    // An empty argument ("") still counts as a COLLECTION here: it turns the chooser off, and main
    // then takes the working folder.
    options.choose = parser.isSet(choose) && positional.isEmpty();
    return options;
}

QString CheckFolder(const std::filesystem::path& folder, const QString& shown) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(folder, error);
    // Absence may come as an error or as a status without one, so both are tested. A path that
    // leads through a file, such as "notes.txt/sub", gives not_a_directory and counts as absent
    // too.
    const bool absent = error == std::errc::no_such_file_or_directory ||
                        error == std::errc::not_a_directory ||
                        (!error && !std::filesystem::exists(status));
    if (absent) {
        return StartTexts::tr("No such folder: %1").arg(shown);
    }
    if (!error && !std::filesystem::is_directory(status)) {
        return StartTexts::tr("Not a folder: %1").arg(shown);
    }
    // Any other failure is a medium that cannot be read now (a disc spinning up, a share not yet
    // answering): the browser starts all the same and reads the collection once it can.
    return {};
}

QString ChooserStartFolder(const QString& user, const QString& home,
                           const std::function<bool(const QString&)>& isFolder) {
    // Without a user name the first candidate would be "/media/" itself, which says nothing about
    // this user's media.
    if (!user.isEmpty()) {
        for (const QString& media : {QStringLiteral("/media/"), QStringLiteral("/run/media/")}) {
            if (isFolder(media + user)) {
                return media + user;
            }
        }
    }
    return home;
}

} // namespace app
