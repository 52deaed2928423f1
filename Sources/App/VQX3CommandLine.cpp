/*
 * Reads the program's arguments into one Result and builds the texts for help and version. parse()
 * walks the list once: links and other plain words are passed over, the program's own options are
 * recorded, and toolkit options are recognised just far enough to skip them together with their
 * values. The first bad argument ends the walk. The action is chosen only afterwards, so the order
 * in which help and version were given does not matter. Nothing is printed here; the caller gets
 * strings.
 */
#include "VQX3CommandLine.h"

#include <QSet>

namespace VQX3CommandLine {

namespace {

const QString SignInAs = QStringLiteral("--sign-in-as");

// The toolkit's own options (QGuiApplication, QApplication and the X11 platform), with
// one or two leading dashes: those that take the next argument as their value, and flags.
const QSet<QString>& toolkitOptionsWithValue() {
    // Names are stored without dashes, the form bareName() returns, so one entry covers both
    // "-style" and "--style".
    static const QSet<QString> options{QStringLiteral("platform"),
                                       QStringLiteral("platformpluginpath"),
                                       QStringLiteral("platformtheme"),
                                       QStringLiteral("plugin"),
                                       QStringLiteral("qwindowgeometry"),
                                       QStringLiteral("qwindowicon"),
                                       QStringLiteral("qwindowtitle"),
                                       QStringLiteral("session"),
                                       QStringLiteral("style"),
                                       QStringLiteral("stylesheet"),
                                       QStringLiteral("display"),
                                       QStringLiteral("geometry"),
                                       QStringLiteral("name"),
                                       QStringLiteral("title"),
                                       QStringLiteral("visual"),
                                       QStringLiteral("qmljsdebugger")};
    return options;
}

const QSet<QString>& toolkitFlags() {
    static const QSet<QString> options{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                       QStringLiteral("nograb"),  QStringLiteral("dograb"),
                                       QStringLiteral("sync"),    QStringLiteral("testability")};
    return options;
}

// The option's name without its dashes and without an "=value" part.
QString bareName(const QString& argument) {
    // Strips two dashes if there are two, otherwise one: "--style=fusion" becomes "style=fusion"
    // and then "style". The caller must pass an argument that starts with a dash, since one
    // character is cut in any case.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    const qsizetype equals = name.indexOf(QLatin1Char('='));
    return equals < 0 ? name : name.left(equals);
}

} // namespace

Result parse(const QStringList& arguments) {
    Result result;
    bool help = false;
    bool showVersion = false;
    bool optionsEnd = false;
    // Starts at 1 because the first argument is the program itself; an empty list simply skips the
    // loop.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        // Left for the link handling: everything after "--", words without a leading dash, and a
        // lone "-".
        if (optionsEnd || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnd = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help") ||
                   argument == QLatin1String("-?")) {
            help = true;
        } else if (argument == QLatin1String("-v") || argument == QLatin1String("--version")) {
            showVersion = true;
        } else if (argument == SignInAs || argument.startsWith(SignInAs + QLatin1Char('='))) {
            // With "--sign-in-as=alice" the value is what follows the equals sign. With
            // "--sign-in-as alice" the next argument is the value, and ++i moves past it so that
            // the loop does not read it again.
            const bool joined = argument != SignInAs;
            const QString value = joined                     ? argument.mid(SignInAs.size() + 1)
                                  : i + 1 < arguments.size() ? arguments.at(++i)
                                                             : QString();
            // Covers both "--sign-in-as=" and the option standing last with nothing after it.
            if (value.isEmpty()) {
                result.error = QStringLiteral("--sign-in-as needs the name of a demo user");
                break;
            }
            // When the option is repeated, the last name wins.
            result.signInAs = value;
        } else if (const QString name = bareName(argument); toolkitOptionsWithValue().contains(name)) {
            // "-style=fusion" carries its value; "-style fusion" takes the next argument.
            if (!argument.contains(QLatin1Char('='))) {
                // Skips the value, which would otherwise be read as a link or as an option of its
                // own. If the option stands last, i passes the end and the loop stops.
                ++i;
            }
        } else if (!toolkitFlags().contains(name)) {
            result.error = QStringLiteral("unknown option '%1'").arg(argument);
            break;
        }
    }
    // An error outranks help, and help outranks version: "--version --help" gives Help, while
    // "--help --bogus" gives Error. With none of them the action keeps its default, Run.
    if (!result.error.isEmpty()) {
        result.action = Action::Error;
    } else if (help) {
        result.action = Action::Help;
    } else if (showVersion) {
        result.action = Action::Version;
    }
    return result;
}

QString usage(const QString& program, const QStringList& schemes, const QString& demoSettingsAddress,
              const QStringList& demoAccounts, const QStringList& demoNumbers) {
    QString text;
    text += QStringLiteral("Usage: %1 [OPTION]... [LINK]...\n").arg(program);
    text += QStringLiteral("A desktop client for calls, conferences, messaging, contacts and presence.\n\n");
    text += QStringLiteral("Options:\n");
    text += QStringLiteral("  -h, --help            show this help and exit\n");
    text += QStringLiteral("  -v, --version         show the program's name and version and exit\n");
    text += QStringLiteral("  --sign-in-as NAME     sign in to the embedded demo deployment as the demo user\n"
                           "                        NAME (alice, bob, carol, or a whole address), without\n"
                           "                        the sign-in window\n");
    text += QStringLiteral("  The toolkit's own options (-platform NAME, -style NAME, -reverse, ...) are\n"
                           "  passed on to it.\n\n");
    // Schemes arrive bare and are shown with a colon, so "tel" and "sip" become "tel:, sip:" in
    // the links section.
    QStringList prefixes;
    for (const QString& scheme : schemes) {
        prefixes.append(scheme + QLatin1Char(':'));
    }
    text += QStringLiteral("Links:\n");
    text += QStringLiteral("  LINK                  %1 (tel:5000, sip:bob@demo.lorimel.test):\n"
                           "                        handed to the program already running, or opened once\n"
                           "                        signed in\n\n")
                .arg(prefixes.join(QStringLiteral(", ")));
    text += QStringLiteral("Demo deployment (until a real one is configured):\n");
    text += QStringLiteral("  settings address      %1\n").arg(demoSettingsAddress);
    text += QStringLiteral("  users (address  password):\n");
    for (const QString& account : demoAccounts) {
        text += QStringLiteral("    %1\n").arg(account);
    }
    text += QStringLiteral("  numbers to call:\n");
    for (const QString& number : demoNumbers) {
        text += QStringLiteral("    %1\n").arg(number);
    }
    return text;
}

QString version(const QString& name, const QString& shortVersion, const QString& build) {
    // The build is left out when it adds nothing: version 2.1 with build 2.1 prints "2.1", with
    // build 57 it prints "2.1 (build 57)".
    if (build.isEmpty() || build == shortVersion) {
        return QStringLiteral("%1 %2\n").arg(name, shortVersion);
    }
    // Passing all three values in one arg() call replaces the places in a single pass, so a
    // percent sign followed by a digit inside a value is left as it is.
    return QStringLiteral("%1 %2 (build %3)\n").arg(name, shortVersion, build);
}

} // namespace VQX3CommandLine
