#pragma once

#include <QByteArray>
#include <QList>

// Cuts a stream of XML documents, written one after another into one HTTP body, into
// whole documents, however the bytes arrive: a read may end anywhere, inside a tag or
// inside a multi-byte character. Bytes of an unfinished document wait for the next read.
class VQX3EWSStreamSplitter {
public:
    // More than this many bytes without a whole document is not a stream of documents.
    static constexpr qsizetype MaximumDocumentSize = 16 * 1024 * 1024;

    // The documents completed by this chunk, in order. False in failed when the bytes
    // cannot be the start of a document or one grows past the limit.
    QList<QByteArray> append(const QByteArray& chunk, bool* failed);
    qsizetype pendingSize() const { return m_buffer.size(); }

private:
    // The length of the first whole document of the buffer, 0 when it is not whole yet,
    // -1 when the buffer does not start a document.
    qsizetype firstDocumentLength() const;

    QByteArray m_buffer;
};
