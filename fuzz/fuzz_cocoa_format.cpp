// The Cocoa-style formatter. Formats are the program's own, but their arguments come
// from outside, and a format read from a resource table is text too: neither may
// crash it, overflow a count or grow a line without bound. The input is the format,
// a NUL, then the arguments (a kind byte and its bytes each).
#include "FuzzSupport.h"

#include "Platform/Foundation/CocoaFormat.h"

#include <QDateTime>
#include <QUrl>

namespace {

QVariant argument(FuzzSupport::Reader& reader, int depth) {
    switch (reader.byte() % 12) {
    case 0:
        return static_cast<int>(reader.integer(4));
    case 1:
        return static_cast<qint64>(reader.integer(8));
    case 2:
        return reader.real();
    case 3:
        return QString::fromUtf8(reader.take(reader.byte()));
    case 4:
        return (reader.byte() & 1) != 0;
    case 5:
        return QVariant();
    case 6:
        return QVariant::fromValue(static_cast<quint64>(reader.integer(8)));
    case 7:
        return reader.take(reader.byte());
    case 8:
        return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(reader.integer(6)) - (qint64(1) << 46), Qt::UTC);
    case 9:
        return QUrl(QString::fromUtf8(reader.take(reader.byte())));
    case 10: {
        QVariantList list;
        const int count = depth < 3 ? reader.byte() % 4 : 0;
        for (int i = 0; i < count; ++i) {
            list.append(argument(reader, depth + 1));
        }
        return list;
    }
    default: {
        QVariantMap map;
        const int count = depth < 3 ? reader.byte() % 4 : 0;
        for (int i = 0; i < count; ++i) {
            map.insert(QString::fromUtf8(reader.take(reader.byte() % 8)), argument(reader, depth + 1));
        }
        return map;
    }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype end = input.indexOf('\0');
    const QString format = QString::fromUtf8(end < 0 ? input : input.left(end));
    FuzzSupport::Reader reader(data + (end < 0 ? size : static_cast<size_t>(end) + 1),
                               end < 0 ? 0 : size - static_cast<size_t>(end) - 1);
    QVariantList arguments;
    qsizetype longest = 0;
    while (!reader.atEnd() && arguments.size() < 16) {
        arguments.append(argument(reader, 0));
        longest = std::max(longest, CocoaFormat::describe(arguments.last()).size());
    }
    const QString shown = CocoaFormat::format(format, arguments);
    // Each conversion takes at most the widest padding, an argument's description or a
    // number's digits.
    const qsizetype bound = (format.size() + 1) * (4096 + longest + 512);
    if (shown.size() > bound) {
        FuzzSupport::fail("a line stays within its conversions' bounds", format);
    }
    return 0;
}
