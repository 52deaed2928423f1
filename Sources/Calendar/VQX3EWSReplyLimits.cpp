#include "VQX3EWSReplyLimits.h"

#include <cstring>

namespace VQX3EWSReplyLimits {
namespace {

thread_local const std::atomic<bool>* currentAbandonFlag = nullptr;

bool isNameStart(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' || u == ':' || u >= 0x80;
}

// The position after the terminator, or the end.
qsizetype skipPast(const QByteArray& text, qsizetype from, const char* terminator) {
    const qsizetype found = text.indexOf(terminator, from);
    return found < 0 ? text.size() : found + qsizetype(std::strlen(terminator));
}

} // namespace

bool withinLimits(const QByteArray& document) {
    const char* data = document.constData();
    const qsizetype size = document.size();
    qsizetype elements = 0;
    qsizetype depth = 0;
    qsizetype i = 0;
    while (i < size) {
        const char* next = static_cast<const char*>(std::memchr(data + i, '<', size_t(size - i)));
        if (!next) {
            break;
        }
        i = next - data + 1;
        if (i >= size) {
            break;
        }
        const char c = data[i];
        if (c == '!') {
            if (document.mid(i, 3) == "!--") {
                i = skipPast(document, i + 3, "-->");
            } else if (document.mid(i, 8) == "![CDATA[") {
                i = skipPast(document, i + 8, "]]>");
            } else {
                i = skipPast(document, i, ">");
            }
            continue;
        }
        if (c == '?') {
            i = skipPast(document, i, "?>");
            continue;
        }
        if (c == '/') {
            depth = qMax<qsizetype>(0, depth - 1);
            i = skipPast(document, i, ">");
            continue;
        }
        if (!isNameStart(c)) {
            continue;
        }
        if (++elements > MaximumElements) {
            return false;
        }
        // Through the tag, counting attributes (a name followed by "=") outside quotes.
        qsizetype attributes = 0;
        char quote = 0;
        bool empty = false;
        for (; i < size; ++i) {
            const char t = data[i];
            if (quote) {
                if (t == quote) {
                    quote = 0;
                }
            } else if (t == '"' || t == '\'') {
                quote = t;
            } else if (t == '=') {
                if (++attributes > MaximumAttributesPerElement) {
                    return false;
                }
            } else if (t == '>') {
                empty = i > 0 && data[i - 1] == '/';
                ++i;
                break;
            }
        }
        if (!empty && ++depth > MaximumDepth) {
            return false;
        }
    }
    return true;
}

ParseGuard::ParseGuard(const std::atomic<bool>* abandon) : m_previous(currentAbandonFlag) {
    currentAbandonFlag = abandon;
}

ParseGuard::~ParseGuard() { currentAbandonFlag = m_previous; }

bool abandoned() { return currentAbandonFlag && currentAbandonFlag->load(std::memory_order_relaxed); }

} // namespace VQX3EWSReplyLimits
