#pragma once

#include "Error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

// Renders Cocoa-style format texts, as log lines and messages are written:
// %@ %d %i %u %ld %lu %lld %llu %hhd %s %c %f %.Nf %e %g %x %X %o %p %%, with flags,
// widths and positional arguments ("%2$@"). A missing argument renders as
// "(missing)" and a mismatched one is converted as well as it can be; neither
// ever stops the program. Text from outside belongs in the arguments, never in
// the format.
namespace CocoaFormat {

QString format(const QString& format, const QVariantList& arguments);
// The same over arguments held elsewhere (cocoaFormat() keeps them on the stack).
QString format(QStringView format, const QVariant* arguments, qsizetype count);
// What %@ shows for a value: "(null)" for nothing, 1/0 for booleans, lists and
// dictionaries in the property-list description form.
QString describe(const QVariant& value);

// "0x" and the address in lower-case hexadecimal, as %p shows a pointer.
QString pointerText(quintptr address);

template <typename T>
concept Describable = requires(const T& object) {
    { object.description() } -> std::convertible_to<QString>;
};

template <typename T>
QVariant argument(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, QVariant>) {
        return value;
    } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
        return QVariant();
    } else if constexpr (std::is_same_v<U, std::string>) {
        return QString::fromStdString(value);
    } else if constexpr (std::is_pointer_v<U> && (std::is_same_v<std::remove_cv_t<std::remove_pointer_t<U>>, char>)) {
        return value ? QVariant(QString::fromUtf8(value)) : QVariant();
    } else if constexpr (std::is_array_v<U>) {
        return QString::fromUtf8(value);
    } else if constexpr (std::is_enum_v<U>) {
        return QVariant(static_cast<qint64>(value));
    } else if constexpr (Describable<U>) {
        return value.description();
    } else if constexpr (requires {
                             value.get();
                             *value;
                         }) {
        // shared and weak-locked pointers: the pointee's description, or nothing
        if (!value) {
            return QVariant();
        }
        return argument(*value);
    } else if constexpr (requires {
                             value.has_value();
                             *value;
                         }) {
        return value.has_value() ? argument(*value) : QVariant();
    } else if constexpr (std::is_pointer_v<U>) {
        return value ? QVariant(pointerText(reinterpret_cast<quintptr>(value))) : QVariant();
    } else {
        return QVariant::fromValue(value);
    }
}

} // namespace CocoaFormat

template <typename... Args>
QString cocoaFormat(const QString& format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return CocoaFormat::format(QStringView(format), nullptr, 0);
    } else {
        const std::array<QVariant, sizeof...(Args)> arguments{CocoaFormat::argument(args)...};
        return CocoaFormat::format(QStringView(format), arguments.data(), qsizetype(arguments.size()));
    }
}
