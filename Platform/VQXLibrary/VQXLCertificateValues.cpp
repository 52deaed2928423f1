#include "VQXLCertificateValues.h"

#include <QDateTime>
#include <QHostAddress>
#include <QSslCertificate>
#include <QStringDecoder>
#include <QTimeZone>

namespace {

// One DER element: its tag and where its content lies.
struct Element {
    int tag = -1;
    int start = 0;
    int length = 0;
    int end() const { return start + length; }
};

bool readElement(const QByteArray& der, int at, int limit, Element* element) {
    if (at < 0 || at + 2 > limit) {
        return false;
    }
    element->tag = static_cast<unsigned char>(der.at(at));
    qint64 length = static_cast<unsigned char>(der.at(at + 1));
    int position = at + 2;
    if (length & 0x80) {
        const int bytes = static_cast<int>(length & 0x7f);
        if (bytes == 0 || bytes > 4 || position + bytes > limit) {
            return false;
        }
        length = 0;
        for (int i = 0; i < bytes; ++i) {
            length = (length << 8) | static_cast<unsigned char>(der.at(position + i));
        }
        position += bytes;
    }
    if (position + length > limit) {
        return false;
    }
    element->start = position;
    element->length = static_cast<int>(length);
    return true;
}

// The elements inside a constructed element, in order; stops at the first unreadable one.
QList<Element> children(const QByteArray& der, const Element& parent) {
    QList<Element> out;
    int at = parent.start;
    Element child;
    while (at < parent.end() && readElement(der, at, parent.end(), &child)) {
        out.append(child);
        at = child.end();
    }
    return out;
}

QByteArray content(const QByteArray& der, const Element& element) { return der.mid(element.start, element.length); }

QVariantMap record(const QString& type, const QString& label, const QVariant& value) {
    return {{kSecPropertyKeyType, type}, {kSecPropertyKeyLabel, label}, {kSecPropertyKeyValue, value}};
}

QString stringValue(const QByteArray& der, const Element& element) {
    const QByteArray bytes = content(der, element);
    switch (element.tag) {
    case 0x1e: { // BMPString
        auto decode = QStringDecoder(QStringDecoder::Utf16BE);
        return decode(bytes);
    }
    case 0x14: // TeletexString
        return QString::fromLatin1(bytes);
    default:
        return QString::fromUtf8(bytes);
    }
}

// A Name: SEQUENCE OF SET OF { OID, value }, one record per attribute, in order.
QVariantList nameRecords(const QByteArray& der, const Element& name) {
    QVariantList records;
    for (const Element& set : children(der, name)) {
        for (const Element& attribute : children(der, set)) {
            const QList<Element> parts = children(der, attribute);
            if (parts.size() == 2 && parts.at(0).tag == 0x06) {
                records.append(record(kSecPropertyTypeString, VQXLCertificateValues::oidText(content(der, parts.at(0))),
                                      stringValue(der, parts.at(1))));
            }
        }
    }
    return records;
}

QString yesNo(bool value) { return value ? QStringLiteral("Yes") : QStringLiteral("No"); }

qint64 integerValue(const QByteArray& bytes) {
    qint64 value = 0;
    for (int i = 0; i < bytes.size() && i < 8; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes.at(i));
    }
    return value;
}

void addExtension(const QByteArray& der, const QString& oid, bool critical, const Element& value, QVariantMap* out) {
    Element inner;
    if (!readElement(der, value.start, value.end(), &inner)) {
        return;
    }
    if (oid == kSecOIDBasicConstraints && inner.tag == 0x30) {
        QVariantList records{record(kSecPropertyTypeString, QStringLiteral("Critical"), yesNo(critical))};
        bool authority = false;
        std::optional<qint64> pathLength;
        for (const Element& part : children(der, inner)) {
            if (part.tag == 0x01) {
                authority = part.length == 1 && der.at(part.start) != 0;
            } else if (part.tag == 0x02) {
                pathLength = integerValue(content(der, part));
            }
        }
        records.append(record(kSecPropertyTypeString, QStringLiteral("Certificate Authority"), yesNo(authority)));
        if (pathLength) {
            records.append(record(kSecPropertyTypeNumber, QStringLiteral("Path Length Constraint"), *pathLength));
        }
        out->insert(oid, record(kSecPropertyTypeSection, QStringLiteral("Basic Constraints"), records));
    } else if (oid == kSecOIDKeyUsage && inner.tag == 0x03 && inner.length >= 1) {
        // DER names the first usage in the highest bit of the first byte; the value
        // counts it as bit 1.
        int usage = 0;
        for (int i = 1; i < inner.length && i < 3; ++i) {
            const int byte = static_cast<unsigned char>(der.at(inner.start + i));
            for (int bit = 0; bit < 8; ++bit) {
                if (byte & (0x80 >> bit)) {
                    usage |= 1 << ((i - 1) * 8 + bit);
                }
            }
        }
        out->insert(oid, record(kSecPropertyTypeNumber, QStringLiteral("Key Usage"), usage));
    } else if (oid == kSecOIDExtendedKeyUsage && inner.tag == 0x30) {
        QVariantList purposes;
        for (const Element& purpose : children(der, inner)) {
            if (purpose.tag == 0x06) {
                purposes.append(content(der, purpose));
            }
        }
        out->insert(oid, record(kSecPropertyTypeArray, QStringLiteral("Extended Key Usage"), purposes));
    } else if (oid == kSecOIDSubjectAltName && inner.tag == 0x30) {
        QVariantList names;
        for (const Element& name : children(der, inner)) {
            const QByteArray bytes = content(der, name);
            switch (name.tag) {
            case 0x81:
                names.append(record(kSecPropertyTypeString, QStringLiteral("Email Address"), QString::fromUtf8(bytes)));
                break;
            case 0x82:
                names.append(record(kSecPropertyTypeString, QStringLiteral("DNS Name"), QString::fromUtf8(bytes)));
                break;
            case 0x86:
                names.append(record(kSecPropertyTypeString, QStringLiteral("URI"), QString::fromUtf8(bytes)));
                break;
            case 0x87:
                if (bytes.size() == 4 || bytes.size() == 16) {
                    QHostAddress address;
                    if (bytes.size() == 4) {
                        address.setAddress(static_cast<quint32>(integerValue(bytes)));
                    } else {
                        address.setAddress(reinterpret_cast<const quint8*>(bytes.constData()));
                    }
                    names.append(record(kSecPropertyTypeString, QStringLiteral("IP Address"), address.toString()));
                }
                break;
            default:
                break;
            }
        }
        out->insert(oid, record(kSecPropertyTypeSection, QStringLiteral("Subject Alternative Name"), names));
    }
}

double secondsSince2001(const QDateTime& date) {
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return static_cast<double>(reference.msecsTo(date)) / 1000.0;
}

} // namespace

QString VQXLCertificateValues::oidText(const QByteArray& encoded) {
    if (encoded.isEmpty()) {
        return QString();
    }
    const int first = static_cast<unsigned char>(encoded.at(0));
    QStringList parts{QString::number(qMin(first / 40, 2)), QString::number(first - qMin(first / 40, 2) * 40)};
    quint64 value = 0;
    for (int i = 1; i < encoded.size(); ++i) {
        const int byte = static_cast<unsigned char>(encoded.at(i));
        value = (value << 7) | (byte & 0x7f);
        if (!(byte & 0x80)) {
            parts.append(QString::number(value));
            value = 0;
        }
    }
    return parts.join(QLatin1Char('.'));
}

std::optional<QVariantMap> VQXLCertificateValues::valuesOfCertificate(const QByteArray& der) {
    const QSslCertificate certificate(der, QSsl::Der);
    Element whole;
    Element tbs;
    if (certificate.isNull() || !readElement(der, 0, der.size(), &whole) || whole.tag != 0x30 ||
        !readElement(der, whole.start, whole.end(), &tbs) || tbs.tag != 0x30) {
        return std::nullopt;
    }
    QList<Element> fields = children(der, tbs);
    int version = 1;
    if (!fields.isEmpty() && fields.first().tag == 0xa0) {
        Element number;
        if (readElement(der, fields.first().start, fields.first().end(), &number)) {
            version = static_cast<int>(integerValue(content(der, number))) + 1;
        }
        fields.removeFirst();
    }
    // serial, signature, issuer, validity, subject, key
    if (fields.size() < 6 || fields.at(0).tag != 0x02 || fields.at(1).tag != 0x30 || fields.at(2).tag != 0x30 ||
        fields.at(4).tag != 0x30) {
        return std::nullopt;
    }
    QVariantMap values;
    values.insert(kSecOIDX509V1Version, record(kSecPropertyTypeNumber, QStringLiteral("Version"), version));
    QByteArray serial = content(der, fields.at(0));
    values.insert(kSecOIDX509V1SerialNumber, record(kSecPropertyTypeData, QStringLiteral("Serial Number"), serial));

    // The outer signature algorithm is the one that signed the certificate.
    Element algorithm;
    if (readElement(der, tbs.end(), whole.end(), &algorithm) && algorithm.tag == 0x30) {
        const QList<Element> parts = children(der, algorithm);
        QVariantList records;
        if (!parts.isEmpty() && parts.first().tag == 0x06) {
            records.append(
                record(kSecPropertyTypeString, QStringLiteral("Algorithm"), oidText(content(der, parts.first()))));
        }
        if (parts.size() > 1 && parts.at(1).tag != 0x05) {
            records.append(record(kSecPropertyTypeData, QStringLiteral("Parameters"), content(der, parts.at(1))));
        }
        values.insert(kSecOIDX509V1SignatureAlgorithm,
                      record(kSecPropertyTypeSection, QStringLiteral("Signature Algorithm"), records));
    }
    values.insert(kSecOIDX509V1IssuerName,
                  record(kSecPropertyTypeSection, QStringLiteral("Issuer Name"), nameRecords(der, fields.at(2))));
    values.insert(kSecOIDX509V1SubjectName,
                  record(kSecPropertyTypeSection, QStringLiteral("Subject Name"), nameRecords(der, fields.at(4))));
    values.insert(kSecOIDX509V1ValidityNotBefore, record(kSecPropertyTypeNumber, QStringLiteral("Not Valid Before"),
                                                         secondsSince2001(certificate.effectiveDate())));
    values.insert(kSecOIDX509V1ValidityNotAfter, record(kSecPropertyTypeNumber, QStringLiteral("Not Valid After"),
                                                        secondsSince2001(certificate.expiryDate())));

    for (const Element& field : fields.mid(6)) {
        if (field.tag != 0xa3) {
            continue;
        }
        Element list;
        if (!readElement(der, field.start, field.end(), &list)) {
            continue;
        }
        for (const Element& extension : children(der, list)) {
            const QList<Element> parts = children(der, extension);
            if (parts.size() < 2 || parts.first().tag != 0x06) {
                continue;
            }
            const bool critical = parts.size() > 2 && parts.at(1).tag == 0x01 && parts.at(1).length == 1 &&
                                  der.at(parts.at(1).start) != 0;
            const Element& value = parts.last();
            if (value.tag == 0x04) {
                addExtension(der, oidText(content(der, parts.first())), critical, value, &values);
            }
        }
    }
    return values;
}
