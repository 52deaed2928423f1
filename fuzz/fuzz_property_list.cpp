// Property lists from files of the user and of other programs (user defaults, the
// published configuration, theme tables), XML or binary. Whatever is read writes as
// XML and reads back as the same value, with dates at the whole second the XML form
// keeps.
#include "FuzzSupport.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/PropertyList.h"

#include <QDateTime>
#include <QVariant>

#include <cmath>
#include <cstring>

namespace {

// The value as XML keeps it: dates at their earlier whole second.
QVariant asXmlKeepsIt(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        const qint64 ms = date.toMSecsSinceEpoch();
        return QDateTime::fromMSecsSinceEpoch(ms - ((ms % 1000) + 1000) % 1000, Qt::UTC);
    }
    case QMetaType::QVariantList: {
        QVariantList list = value.toList();
        for (QVariant& item : list) {
            item = asXmlKeepsIt(item);
        }
        return list;
    }
    case QMetaType::QVariantMap: {
        QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            it.value() = asXmlKeepsIt(it.value());
        }
        return map;
    }
    default:
        return value;
    }
}

bool same(const QVariant& a, const QVariant& b) {
    if (a.typeId() != b.typeId()) {
        return false;
    }
    switch (a.typeId()) {
    case QMetaType::Double: {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return (std::isnan(x) && std::isnan(y)) || std::memcmp(&x, &y, sizeof x) == 0;
    }
    case QMetaType::QVariantList: {
        const QVariantList x = a.toList();
        const QVariantList y = b.toList();
        if (x.size() != y.size()) {
            return false;
        }
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!same(x.at(i), y.at(i))) {
                return false;
            }
        }
        return true;
    }
    case QMetaType::QVariantMap: {
        const QVariantMap x = a.toMap();
        const QVariantMap y = b.toMap();
        if (x.keys() != y.keys()) {
            return false;
        }
        for (auto it = x.cbegin(); it != x.cend(); ++it) {
            if (!same(it.value(), y.value(it.key()))) {
                return false;
            }
        }
        return true;
    }
    default:
        return a == b;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<Error> error;
    const QVariant value = PropertyList::read(FuzzSupport::bytes(data, size), &error);
    if (value.isValid() == error.has_value()) {
        FuzzSupport::fail("a read gives a value or an error", QString::fromUtf8(FuzzSupport::bytes(data, size)));
    }
    if (!value.isValid()) {
        return 0;
    }
    std::optional<Error> writeError;
    const QByteArray xml = PropertyList::toXml(value, &writeError);
    if (xml.isEmpty()) {
        return 0; // a value without an XML form (a date beyond the years 1 to 9999)
    }
    std::optional<Error> readError;
    const QVariant back = PropertyList::read(xml, &readError);
    if (!same(back, asXmlKeepsIt(value))) {
        FuzzSupport::fail("read, write XML, read again gives the same value",
                          CocoaFormat::describe(value).left(4000) + QStringLiteral("\n-> ") +
                              CocoaFormat::describe(back).left(4000));
    }
    return 0;
}
