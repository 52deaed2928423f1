#include "VQX3ContactCollator.h"

#include "Platform/KXU/VQX3Log.h"

#include <unicode/ucol.h>

#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<quint64> contactCollatorGenerations{0};

} // namespace

VQX3ContactCollator::VQX3ContactCollator(const QLocale& locale) : m_generation(++contactCollatorGenerations) {
    if (locale.language() == QLocale::C) {
        return;
    }
    UErrorCode status = U_ZERO_ERROR;
    const QByteArray name = locale.bcp47Name().toLatin1().replace('-', '_');
    m_collator = ucol_open(name.constData(), &status);
    if (U_FAILURE(status)) {
        VQX3Log::error(QStringLiteral("[VQX3ContactCollator] No collator for locale %@: %d"), locale.bcp47Name(),
                       int(status));
        m_collator = nullptr;
        return;
    }
    // Canonically equivalent texts sort alike; case differences do not count.
    status = U_ZERO_ERROR;
    ucol_setAttribute(m_collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    status = U_ZERO_ERROR;
    ucol_setAttribute(m_collator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
}

VQX3ContactCollator::~VQX3ContactCollator() {
    if (m_collator) {
        ucol_close(m_collator);
    }
}

VQX3ContactSortKey VQX3ContactCollator::sortKey(QStringView text) const {
    VQX3ContactSortKey key;
    makeSortKey(text, key);
    return key;
}

void VQX3ContactCollator::makeSortKey(QStringView text, VQX3ContactSortKey& key) const {
    if (!m_collator) {
        // The C locale (or no collator): the text's UTF-8 bytes, a zero inside taken as 1,
        // and the closing zero.
        QStringEncoder encoder(QStringEncoder::Utf8);
        char* const begin = key.reserve(encoder.requiredSpace(text.size()) + 1);
        char* const end = encoder.appendToBuffer(begin, text);
        std::replace(begin, end, '\0', '\x01');
        *end = '\0';
        key.finish(end - begin + 1);
        return;
    }
    const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    // Straight into the key's own room; a longer key is made again at its size.
    auto* room = reinterpret_cast<uint8_t*>(key.reserve(VQX3ContactSortKey::inlineCapacity));
    const int32_t size = ucol_getSortKey(m_collator, chars, length, room, int32_t(VQX3ContactSortKey::inlineCapacity));
    if (size > VQX3ContactSortKey::inlineCapacity) {
        room = reinterpret_cast<uint8_t*>(key.reserve(size));
        ucol_getSortKey(m_collator, chars, length, room, size);
    }
    key.finish(size);
}

char* VQX3ContactSortKey::reserve(qsizetype size) {
    if (size <= inlineCapacity) {
        m_heap.reset();
        return m_inline;
    }
    m_heap = std::make_unique_for_overwrite<char[]>(size_t(size));
    return m_heap.get();
}

void VQX3ContactSortKey::assign(const char* bytes, qsizetype size) {
    if (size > 0) {
        std::memcpy(reserve(size), bytes, size_t(size));
    } else {
        m_heap.reset();
    }
    finish(size);
}

void VQX3ContactSortKey::finish(qsizetype size) {
    m_size = size;
    std::uint64_t value = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data());
    for (qsizetype i = 0; i < 8; ++i) {
        value = (value << 8) | (i < size ? bytes[i] : 0u);
    }
    m_prefix = value;
}

int VQX3ContactSortKey::compare(std::uint64_t prefixA, const VQX3ContactSortKey& a, std::uint64_t prefixB,
                                const VQX3ContactSortKey& b) {
    if (prefixA != prefixB) {
        return prefixA < prefixB ? -1 : 1;
    }
    // Equal prefixes: a key that ended within them (a zero byte, padding included) ended
    // at the same place in the other; otherwise both go on past them.
    if ((prefixA & 0xff) == 0) {
        return 0;
    }
    return std::strcmp(a.data() + 8, b.data() + 8);
}
