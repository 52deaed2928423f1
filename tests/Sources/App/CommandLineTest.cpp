#include "Sources/App/VQX3CommandLine.h"

#include <gtest/gtest.h>

using VQX3CommandLine::Action;

// What the program does with its arguments before anything starts: the toolkit's own
// options and the links the desktop hands over go on to the start, anything else that
// looks like an option is refused.
TEST(CommandLineTest, OptionsLinksAndTheToolkitsOwnOptions) {
    const struct {
        QStringList arguments;
        Action action;
        const char* signInAs;
        const char* error;
    } cases[] = {
        {{}, Action::Run, "", ""},
        {{"tel:5000"}, Action::Run, "", ""},
        {{"sip:bob@demo.lorimel.test", "vornu://join?id=1", "callto:1002"}, Action::Run, "", ""},
        {{"--sign-in-as", "bob"}, Action::Run, "bob", ""},
        {{"--sign-in-as=carol@demo.lorimel.test", "tel:5002"}, Action::Run, "carol@demo.lorimel.test", ""},
        // The toolkit's options, with their values, one dash or two, joined or apart.
        {{"-platform", "xcb", "--style=fusion", "-reverse", "--sign-in-as", "alice"}, Action::Run, "alice", ""},
        {{"--help"}, Action::Help, "", ""},
        {{"tel:5000", "-h"}, Action::Help, "", ""},
        {{"--version"}, Action::Version, "", ""},
        {{"-v"}, Action::Version, "", ""},
        {{"--help", "--version"}, Action::Help, "", ""},
        // After "--" everything is an argument, not an option.
        {{"--", "--help"}, Action::Run, "", ""},
        {{"--sign-in-as"}, Action::Error, "", "--sign-in-as needs the name of a demo user"},
        {{"--sign-in-as="}, Action::Error, "", "--sign-in-as needs the name of a demo user"},
        {{"--signin-as", "bob"}, Action::Error, "", "unknown option '--signin-as'"},
        {{"--help", "--frobnicate"}, Action::Error, "", "unknown option '--frobnicate'"},
        {{"-x"}, Action::Error, "", "unknown option '-x'"},
    };
    for (const auto& c : cases) {
        QStringList arguments{QStringLiteral("LorimelApp")};
        arguments += c.arguments;
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const auto result = VQX3CommandLine::parse(arguments);
        EXPECT_EQ(result.action, c.action);
        EXPECT_EQ(result.signInAs, QString::fromUtf8(c.signInAs));
        EXPECT_EQ(result.error, QString::fromUtf8(c.error));
    }
}
