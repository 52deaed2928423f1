#include "VQX3ContactCollator.h"

#include "Platform/KXU/VQX3Log.h"

#include <unicode/ucol.h>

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

QByteArray VQX3ContactCollator::sortKey(QStringView text) const {
    if (!m_collator) {
        // The C locale (or no collator): the text's bytes, with the closing zero.
        QByteArray key = text.toUtf8();
        key.replace('\0', '\x01');
        key.append('\0');
        return key;
    }
    const auto* chars = reinterpret_cast<const UChar*>(text.utf16());
    const auto length = int32_t(text.size());
    uint8_t buffer[128];
    const int32_t size = ucol_getSortKey(m_collator, chars, length, buffer, int32_t(sizeof buffer));
    if (size <= int32_t(sizeof buffer)) {
        return QByteArray(reinterpret_cast<const char*>(buffer), size);
    }
    QByteArray key(size, Qt::Uninitialized);
    ucol_getSortKey(m_collator, chars, length, reinterpret_cast<uint8_t*>(key.data()), size);
    return key;
}

std::uint64_t VQX3ContactCollator::prefix(const QByteArray& key) {
    std::uint64_t value = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(key.constData());
    const qsizetype size = key.size();
    for (qsizetype i = 0; i < 8; ++i) {
        value = (value << 8) | (i < size ? bytes[i] : 0u);
    }
    return value;
}

int VQX3ContactCollator::compare(const QByteArray& a, std::uint64_t prefixA, const QByteArray& b,
                                 std::uint64_t prefixB) {
    if (prefixA != prefixB) {
        return prefixA < prefixB ? -1 : 1;
    }
    // Equal prefixes: a key that ended within them (a zero byte, padding included) ended
    // at the same place in the other; otherwise both go on past them.
    if ((prefixA & 0xff) == 0) {
        return 0;
    }
    return std::strcmp(a.constData() + 8, b.constData() + 8);
}
