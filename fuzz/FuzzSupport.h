#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// Shared set-up of the fuzz targets: a private HOME and XDG tree, the resources
// folder, an application object, and quiet logs.
namespace FuzzSupport {

void initialize(int* argc, char*** argv);
// The private folder made by initialize.
QString homeDirectory();

inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A property of the target does not hold: prints what and aborts, so that libFuzzer
// keeps the input.
[[noreturn]] void fail(const char* what, const QString& detail);

// Takes values from the front of the input, then zeros once it is used up.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_offset >= m_size; }
    uint8_t byte();
    uint64_t integer(int bytes);
    double real();
    QByteArray take(size_t count);
    QByteArray rest();

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

} // namespace FuzzSupport
