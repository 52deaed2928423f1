#pragma once

#include <QString>
#include <QStringList>

// The program's command line, read before anything starts: its own options, the
// toolkit's (-platform, -style and the like, which the toolkit takes itself), and links
// (tel:, callto:, sip: and the program's own, handed over by the desktop entry's %u).
// An argument that starts with "-" and is none of these is an error; any other argument
// is left to the link handling.
namespace VQX3CommandLine {

enum class Action : int { Run = 0, Help = 1, Version = 2, Error = 3 };

struct Result {
    Action action = Action::Run;
    // The demo user of "--sign-in-as NAME" or "--sign-in-as=NAME"; empty when none.
    QString signInAs;
    // What was wrong, for Action::Error.
    QString error;
};

// The first argument is the program itself.
Result parse(const QStringList& arguments);

// What --help prints: the arguments, the links, and the embedded demo deployment with
// its users ("address  password" lines) and its numbers ("number  what it does" lines).
QString usage(const QString& program, const QStringList& schemes, const QString& demoSettingsAddress,
              const QStringList& demoAccounts, const QStringList& demoNumbers);

// What --version prints: the name and the version, with the build when it differs.
QString version(const QString& name, const QString& shortVersion, const QString& build);

} // namespace VQX3CommandLine
