#pragma once

#include <QByteArray>
#include <QLocale>
#include <QStringView>

#include <cstdint>
#include <memory>

struct UCollator;

// One collation key: zero-terminated bytes, with no zero byte before the last, and the
// first eight of them read big-endian (zeros past the end). A key of a usual name fits
// in the object itself, so a list of keys costs no allocation per key.
class VQX3ContactSortKey {
public:
    VQX3ContactSortKey() = default;
    VQX3ContactSortKey(const VQX3ContactSortKey& other) { assign(other.data(), other.size()); }
    VQX3ContactSortKey& operator=(const VQX3ContactSortKey& other) {
        if (this != &other) {
            assign(other.data(), other.size());
        }
        return *this;
    }
    VQX3ContactSortKey(VQX3ContactSortKey&&) noexcept = default;
    VQX3ContactSortKey& operator=(VQX3ContactSortKey&&) noexcept = default;

    // The bytes, the closing zero included in size(); empty for a key never made.
    const char* data() const { return m_heap ? m_heap.get() : m_inline; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    std::uint64_t prefix() const { return m_prefix; }
    QByteArray toByteArray() const { return QByteArray(data(), m_size); }

    // <0, 0 or >0 as the keys order; most comparisons end at the prefixes.
    static int compare(const VQX3ContactSortKey& a, const VQX3ContactSortKey& b) {
        return compare(a.m_prefix, a, b.m_prefix, b);
    }
    // The same with the prefixes held elsewhere (a sort entry): the keys are read only
    // when the prefixes are equal.
    static int compare(std::uint64_t prefixA, const VQX3ContactSortKey& a, std::uint64_t prefixB,
                       const VQX3ContactSortKey& b);

private:
    friend class VQX3ContactCollator;
    static constexpr qsizetype inlineCapacity = 48;
    // Room for size bytes, kept inline when they fit.
    char* reserve(qsizetype size);
    void assign(const char* bytes, qsizetype size);
    void finish(qsizetype size);

    char m_inline[inlineCapacity] = {};
    std::unique_ptr<char[]> m_heap;
    qsizetype m_size = 0;
    std::uint64_t m_prefix = 0;
};

// The collation of the contact list: one sort key per contact, made once and compared
// as plain bytes, so that a sort of the whole list touches no collator. The keys are
// those of the locale's ICU collation without case differences (QCollator's with
// Qt::CaseInsensitive); under the C locale, the UTF-8 text. A key has no zero byte but
// its last one, and its first eight bytes, read as a number, order keys as the whole
// keys do, which decides most comparisons without reading the key again.
class VQX3ContactCollator {
public:
    explicit VQX3ContactCollator(const QLocale& locale = QLocale());
    ~VQX3ContactCollator();
    VQX3ContactCollator(const VQX3ContactCollator&) = delete;
    VQX3ContactCollator& operator=(const VQX3ContactCollator&) = delete;

    VQX3ContactSortKey sortKey(QStringView text) const;
    // The same into an existing key, reusing its room.
    void makeSortKey(QStringView text, VQX3ContactSortKey& key) const;
    // Different for every collator of the process: a key made by another is stale.
    quint64 generation() const { return m_generation; }

private:
    UCollator* m_collator = nullptr;
    quint64 m_generation = 0;
};
