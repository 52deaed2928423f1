/*
 * Builds the Authorization value that answers an HTTP Digest challenge, by parsing the challenge
 * into fields, hashing them with the user's data and writing both into one header. It returns an
 * empty array if there is no digest challenge, no nonce or an algorithm other than MD5.
 */
#include "KXHttpDigest.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QUuid>

QByteArray KXHttpDigest::authorization(const QByteArray& challenge, const QString& user, const QString& password,
                                       const QByteArray& method, const QByteArray& uri, const QByteArray& clientNonce) {
    // Only the search uses the lowered copy; the values are cut from the original, since realm and
    // nonce are case-sensitive.
    const qsizetype at = challenge.toLower().indexOf("digest ");
    if (at < 0) {
        return QByteArray();
    }
    QHash<QByteArray, QByteArray> field;
    // Quoted values may contain commas, so qop="auth,auth-int" stays one field; bare values end at
    // a comma or space.
    static const QRegularExpression parameter(QStringLiteral("(\\w+)\\s*=\\s*(?:\"([^\"]*)\"|([^,\\s]*))"));
    auto it = parameter.globalMatch(QString::fromLatin1(challenge.mid(at + 7)));
    while (it.hasNext()) {
        const auto match = it.next();
        field.insert(match.captured(1).toLower().toLatin1(),
                     (match.capturedLength(2) ? match.captured(2) : match.captured(3)).toLatin1());
    }
    // A missing algorithm means MD5, while "MD5-sess" is turned down.
    const QByteArray algorithm = field.value("algorithm", "MD5");
    if (field.value("nonce").isEmpty() || algorithm.toUpper() != "MD5") {
        return QByteArray();
    }
    const auto md5 = [](const QByteArray& text) {
        return QCryptographicHash::hash(text, QCryptographicHash::Md5).toHex();
    };
    const QByteArray realm = field.value("realm");
    const QByteArray nonce = field.value("nonce");
    const QByteArray ha1 = md5(user.toUtf8() + ':' + realm + ':' + password.toUtf8());
    const QByteArray ha2 = md5(method + ':' + uri);
    bool qopAuth = false;
    // The server may offer a list: "auth-int, auth" selects auth.
    for (const QByteArray& qop : field.value("qop").split(',')) {
        qopAuth = qopAuth || qop.trimmed() == "auth";
    }
    // A given client nonce makes the result repeatable.
    const QByteArray cnonce = clientNonce.isEmpty() ? QUuid::createUuid().toByteArray(QUuid::Id128) : clientNonce;
    const QByteArray count = "00000001";
    const QByteArray response = qopAuth ? md5(ha1 + ':' + nonce + ':' + count + ':' + cnonce + ":auth:" + ha2)
                                        : md5(ha1 + ':' + nonce + ':' + ha2);
    QByteArray header = "Digest username=\"" + user.toUtf8() + "\", realm=\"" + realm + "\", nonce=\"" + nonce +
                        "\", uri=\"" + uri + "\", response=\"" + response + "\", algorithm=MD5";
    // Handed back unchanged, and only if the server sent it.
    if (field.contains("opaque")) {
        header += ", opaque=\"" + field.value("opaque") + '"';
    }
    // Sent only when they went into the hash, as the server needs them to compute the same
    // response.
    if (qopAuth) {
        header += ", qop=auth, nc=" + count + ", cnonce=\"" + cnonce + '"';
    }
    return header;
}
