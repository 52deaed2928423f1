#pragma once

#include <QByteArray>
#include <QLocale>
#include <QStringView>

#include <cstdint>

struct UCollator;

// The collation of the contact list: one sort key per contact, made once and compared
// as plain bytes, so that a sort of the whole list touches no collator. The keys are
// those of the locale's ICU collation without case differences (QCollator's with
// Qt::CaseInsensitive); under the C locale, the UTF-8 text. A key has no zero byte but
// its last one, and its first eight bytes, read as a number, order keys as the whole
// keys do (prefix()), which decides most comparisons without reading the key again.
class VQX3ContactCollator {
public:
    explicit VQX3ContactCollator(const QLocale& locale = QLocale());
    ~VQX3ContactCollator();
    VQX3ContactCollator(const VQX3ContactCollator&) = delete;
    VQX3ContactCollator& operator=(const VQX3ContactCollator&) = delete;

    QByteArray sortKey(QStringView text) const;
    // Different for every collator of the process: a key made by another is stale.
    quint64 generation() const { return m_generation; }

    // The first eight bytes of a key, big-endian, zeros past its end.
    static std::uint64_t prefix(const QByteArray& key);
    // <0, 0 or >0 as the keys order; equal prefixes are taken as given.
    static int compare(const QByteArray& a, std::uint64_t prefixA, const QByteArray& b, std::uint64_t prefixB);

private:
    UCollator* m_collator = nullptr;
    quint64 m_generation = 0;
};
