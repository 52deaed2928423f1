#include "VQX3EWSStreamSplitter.h"

namespace {

bool VQX3EWSStreamSplitterIsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

} // namespace

QList<QByteArray> VQX3EWSStreamSplitter::append(const QByteArray& chunk, bool* failed) {
    *failed = false;
    m_buffer.append(chunk);
    QList<QByteArray> documents;
    while (true) {
        qsizetype start = 0;
        while (start < m_buffer.size() && VQX3EWSStreamSplitterIsSpace(m_buffer[start])) {
            ++start;
        }
        if (start > 0) {
            m_buffer.remove(0, start);
        }
        if (m_buffer.isEmpty()) {
            break;
        }
        const qsizetype length = firstDocumentLength();
        if (length < 0) {
            *failed = true;
            m_buffer.clear();
            break;
        }
        if (length == 0) {
            if (m_buffer.size() > MaximumDocumentSize) {
                *failed = true;
                m_buffer.clear();
            }
            break;
        }
        documents.append(m_buffer.left(length));
        m_buffer.remove(0, length);
    }
    return documents;
}

qsizetype VQX3EWSStreamSplitter::firstDocumentLength() const {
    const QByteArray& b = m_buffer;
    qsizetype at = 0;
    if (b.startsWith("\xEF\xBB\xBF")) {
        at = 3;
    }
    // The prolog: an XML declaration, comments, processing instructions.
    while (true) {
        while (at < b.size() && VQX3EWSStreamSplitterIsSpace(b[at])) {
            ++at;
        }
        if (at >= b.size()) {
            return 0;
        }
        if (b[at] != '<') {
            return -1;
        }
        if (at + 1 >= b.size()) {
            return 0;
        }
        if (b[at + 1] == '?') {
            const qsizetype end = b.indexOf("?>", at + 2);
            if (end < 0) {
                return 0;
            }
            at = end + 2;
        } else if (b[at + 1] == '!') {
            if (b.size() - at < 4) {
                return 0;
            }
            if (b.mid(at, 4) != "<!--") {
                return -1; // no DTD in a stream
            }
            const qsizetype end = b.indexOf("-->", at + 4);
            if (end < 0) {
                return 0;
            }
            at = end + 3;
        } else {
            break;
        }
    }
    // The root element's name, then its end tag.
    qsizetype nameEnd = at + 1;
    while (nameEnd < b.size() && !VQX3EWSStreamSplitterIsSpace(b[nameEnd]) && b[nameEnd] != '>' && b[nameEnd] != '/') {
        ++nameEnd;
    }
    if (nameEnd >= b.size()) {
        return 0;
    }
    const QByteArray name = b.mid(at + 1, nameEnd - at - 1);
    if (name.isEmpty()) {
        return -1;
    }
    const QByteArray endTag = "</" + name;
    qsizetype search = nameEnd;
    while (true) {
        const qsizetype found = b.indexOf(endTag, search);
        if (found < 0) {
            return 0;
        }
        qsizetype close = found + endTag.size();
        while (close < b.size() && VQX3EWSStreamSplitterIsSpace(b[close])) {
            ++close;
        }
        if (close >= b.size()) {
            return 0;
        }
        if (b[close] == '>') {
            return close + 1;
        }
        search = found + 1; // a longer name that starts alike
    }
}
