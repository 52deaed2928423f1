#pragma once

#include <QByteArray>
#include <QString>

// The certificate authorities the machine trusts, for the libraries that are handed a
// file or the certificates themselves rather than finding the system's own store.
namespace SystemAuthorities {

// The file of the system's authorities: the one SSL_CERT_FILE names (as OpenSSL reads
// it), else the first bundle present of the distributions' usual places. Empty where
// none is found.
QString bundlePath();

// The PEM certificates of bundlePath(); empty where none is found.
QByteArray bundle();

} // namespace SystemAuthorities
