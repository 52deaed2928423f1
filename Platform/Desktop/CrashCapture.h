#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One crash as the capture recorded it, read back at the next start.
struct CrashReport {
    struct Frame {
        quint64 instructionPointer = 0;
        QString symbolName; // demangled; empty when the image exports no name for it
        QString imagePath;  // the loaded image that holds the address; empty when none does
        // The address less its image's load address, which names the frame afterwards
        // (addr2line -e IMAGE OFFSET); empty when the capture cannot tell it.
        std::optional<quint64> imageOffset;
    };
    struct Thread {
        bool crashed = false;
        QList<Frame> frames; // top frame first
    };

    QDateTime timestamp;
    qint64 processId = 0;
    QString processPath;
    QString processBuildId; // the program's build id in hex; empty when its file has none
    bool hasSignal = false;
    QString signalName; // "SIGSEGV"
    QString signalCode; // "SEGV_MAPERR", "SI_USER", or the number
    quint64 faultAddress = 0;
    bool hasException = false;
    QString exceptionName;
    QString exceptionReason;
    QList<Frame> exceptionFrames;
    QList<Thread> threads;

    // The image of the process's memory map that holds the address; empty when none does.
    QString imagePathForAddress(quint64 address) const;
    // The crash as readable text: header, signal, exception, the crashed thread's frames.
    QString formattedText() const;

    struct Region {
        quint64 start = 0;
        quint64 end = 0;
        QString path;
    };
    QList<Region> regions;
};

// Crash capture for this process: a handler for SIGSEGV, SIGBUS, SIGILL, SIGFPE and
// SIGABRT that runs on an alternate stack and writes the signal, its code, the fault
// address, a backtrace and the memory map, with async-signal-safe calls only, into a
// file opened when capture is enabled, with the program's build id and load address, so
// that its own frames, which its few exported symbols do not name, can be named from
// the matching build afterwards. The process then dies of the same signal. An
// uncaught C++ exception is named in the same file before the process aborts. The
// alternate stack serves the thread that enables capture (the main thread); other
// threads' crashes are caught on their own stacks.
//
// Each process has its own file ("capture-<pid>.pending" in the capture folder), which
// stays empty unless the process crashes; a clean exit removes it. At the next start the
// non-empty files of processes that are gone are the pending crashes.
//
// Once enabled, capture lasts to the very end of the process: past main, its exit
// handlers and static destructors.
namespace CrashCapture {

// Opens the capture file and installs the handlers; false with the reason when the
// file cannot be opened or a handler cannot be installed. A second call only reports
// true.
bool enable(const QString& folder, QString* errorMessage = nullptr);
bool isEnabled();
// Restores the handlers that were installed before and removes the empty capture file:
// for a test that ends the capture its process began; the program never calls it.
void disable();

// Remembers the exception that is about to terminate the process; called from a
// terminate handler, outside signal context. Texts are cut to a fixed size.
void noteUncaughtException(const char* typeName, const char* message);

// The oldest pending capture file of the folder, or an empty string. Empty files of
// processes that are gone are removed on the way.
QString pendingCapturePath(const QString& folder);
// The recorded bytes of a capture file; nullopt with the reason when it cannot be read.
std::optional<QByteArray> loadPendingCapture(const QString& path, QString* errorMessage = nullptr);
// Removes a capture file once its crash is kept elsewhere.
bool purgePendingCapture(const QString& path, QString* errorMessage = nullptr);

// Reads recorded bytes back into a report; nullopt with the reason for bytes that are
// not a capture.
std::optional<CrashReport> parse(const QByteArray& data, QString* errorMessage = nullptr);

} // namespace CrashCapture
