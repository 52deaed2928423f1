#pragma once

#include <QByteArray>

#include <atomic>

// How much of a calendar server's reply is read. The limits are far above what a real
// server sends (a month of a busy calendar is a few megabytes) and keep a hostile or
// broken server from holding the session's thread or its memory: a reply beyond them
// is refused as an invalid response.
namespace VQX3EWSReplyLimits {

constexpr qsizetype MaximumReplyBytes = 32 * 1024 * 1024;
constexpr qsizetype MaximumElements = 1000000;
constexpr qsizetype MaximumAttributesPerElement = 256;
constexpr qsizetype MaximumDepth = 256;

// Whether the document stays within the element, attribute and depth limits, by one
// linear pass over its bytes before the XML parser reads it (the parser spends
// quadratic time on many attributes of one element). Comments, processing
// instructions and CDATA sections are skipped; a malformed text may pass, and the
// parser then refuses it.
bool withinLimits(const QByteArray& document);

// While a guard lives, parses on this thread end early (and fail) once the flag is set:
// a session that shuts down sets it, so that a long parse does not hold it up.
class ParseGuard {
public:
    explicit ParseGuard(const std::atomic<bool>* abandon);
    ~ParseGuard();
    ParseGuard(const ParseGuard&) = delete;
    ParseGuard& operator=(const ParseGuard&) = delete;

private:
    const std::atomic<bool>* m_previous;
};
// Whether the parse running on this thread is to end.
bool abandoned();

} // namespace VQX3EWSReplyLimits
