#include "VQX3AttributedString.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

VQX3AttributedString::VQX3AttributedString(const QString& string, const QTextCharFormat& attributes)
    : m_string(string) {
    if (!m_string.isEmpty()) {
        m_runs.append(Run{0, m_string.size(), attributes});
    }
}

QTextCharFormat VQX3AttributedString::attributesAtIndex(qsizetype index) const {
    for (const Run& run : m_runs) {
        if (index >= run.location && index < run.location + run.length) {
            return run.attributes;
        }
    }
    return QTextCharFormat();
}

qsizetype VQX3AttributedString::splitAt(qsizetype position) {
    for (qsizetype i = 0; i < m_runs.size(); ++i) {
        Run& run = m_runs[i];
        if (run.location == position) {
            return i;
        }
        if (position > run.location && position < run.location + run.length) {
            Run tail{position, run.location + run.length - position, run.attributes};
            run.length = position - run.location;
            m_runs.insert(i + 1, tail);
            return i + 1;
        }
    }
    return m_runs.size();
}

void VQX3AttributedString::normalize() {
    QList<Run> merged;
    for (const Run& run : std::as_const(m_runs)) {
        if (run.length <= 0) {
            continue;
        }
        if (!merged.isEmpty() && merged.last().attributes == run.attributes) {
            merged.last().length += run.length;
        } else {
            merged.append(run);
        }
    }
    m_runs = merged;
}

VQX3AttributedString::Span VQX3AttributedString::splitRange(qsizetype location, qsizetype length) {
    Span span;
    span.start = qBound<qsizetype>(0, location, m_string.size());
    span.end = qBound<qsizetype>(span.start, location + length, m_string.size());
    span.first = splitAt(span.start);
    span.last = splitAt(span.end);
    return span;
}

void VQX3AttributedString::setAttributes(const QTextCharFormat& attributes, qsizetype location, qsizetype length) {
    const Span span = splitRange(location, length);
    for (qsizetype i = span.first; i < span.last; ++i) {
        m_runs[i].attributes = attributes;
    }
    normalize();
}

void VQX3AttributedString::addAttributes(const QTextCharFormat& attributes, qsizetype location, qsizetype length) {
    const Span span = splitRange(location, length);
    for (qsizetype i = span.first; i < span.last; ++i) {
        m_runs[i].attributes.merge(attributes);
    }
    normalize();
}

void VQX3AttributedString::replaceCharactersInRange(qsizetype location, qsizetype length,
                                                    const VQX3AttributedString& replacement) {
    const Span span = splitRange(location, length);
    m_runs.remove(span.first, span.last - span.first);
    const qsizetype delta = replacement.length() - (span.end - span.start);
    for (qsizetype i = span.first; i < m_runs.size(); ++i) {
        m_runs[i].location += delta;
    }
    for (qsizetype i = 0; i < replacement.m_runs.size(); ++i) {
        Run run = replacement.m_runs.at(i);
        run.location += span.start;
        m_runs.insert(span.first + i, run);
    }
    m_string.replace(span.start, span.end - span.start, replacement.m_string);
    normalize();
}

void VQX3AttributedString::append(const VQX3AttributedString& other) { replaceCharactersInRange(length(), 0, other); }

bool VQX3AttributedString::operator==(const VQX3AttributedString& other) const {
    return m_string == other.m_string && m_runs == other.m_runs;
}

VQX3AttributedString VQX3AttributedString::fromDocument(const QTextDocument* document) {
    VQX3AttributedString result;
    if (!document) {
        return result;
    }
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (block != document->begin()) {
            result.append(VQX3AttributedString(QStringLiteral("\n")));
        }
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid()) {
                result.append(VQX3AttributedString(fragment.text(), fragment.charFormat()));
            }
        }
    }
    return result;
}

void VQX3AttributedString::setInDocument(QTextDocument* document) const {
    if (!document) {
        return;
    }
    document->clear();
    QTextCursor cursor(document);
    for (const Run& run : m_runs) {
        cursor.insertText(m_string.mid(run.location, run.length), run.attributes);
    }
}
