#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

// A certificate authority and a server certificate signed by it, made in memory for one
// run (nothing is ever stored): the calendar server presents the server certificate,
// and a client that trusts the authority accepts it.
struct SimulatedCalendarCertificates {
    QSslCertificate authority;
    QSslCertificate certificate;
    QSslKey privateKey;

    // The server certificate names "localhost", 127.0.0.1 and the given host names;
    // validDays below 0 makes one that has already expired.
    static SimulatedCalendarCertificates make(const QStringList& hostNames = {}, int validDays = 30);
};
