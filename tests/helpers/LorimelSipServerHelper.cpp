// The SIP tests' private server as a program of its own, for the benchmarks that sign
// the built program in at a real SIP server: Kamailio on loopback in the caller's network
// namespace, with the users and passwords given. It prints the folder of its certificates
// (the test authority's ca.crt, the server's server.crt and server.key), then "ready",
// and runs until its standard input closes; then it stops the server.
//
//     LorimelSipServerHelper NAME=PASSWORD...

#include "Platform/VornuKexcore/KamailioServer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSocketNotifier>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QHash<QString, QString> passwords;
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    for (const QString& argument : arguments) {
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        if (equals <= 0) {
            std::fprintf(stderr, "usage: LorimelSipServerHelper NAME=PASSWORD...\n");
            return 2;
        }
        passwords.insert(argument.left(equals), argument.mid(equals + 1));
    }
    if (!KamailioServer::isInstalled()) {
        std::fprintf(stderr, "kamailio (with its TLS module) or openssl is not installed\n");
        return 3;
    }
    KamailioServer server;
    if (!server.start(passwords)) {
        std::fprintf(stderr, "the SIP server cannot be started: %s\n", server.error().toUtf8().constData());
        return 4;
    }
    std::printf("%s\nready\n", QFileInfo(server.authorityFile()).absolutePath().toUtf8().constData());
    std::fflush(stdout);
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });
    const int code = app.exec();
    server.stop();
    return code;
}
