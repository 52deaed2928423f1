#pragma once

#include "Platform/Desktop/CrashCapture.h"

#include <QList>
#include <QString>

// The one-line summary of a crash that analytics receives: how the process died
// ("SIGSEGV(SEGV_MAPERR)"), the uncaught exception if any, and the first frame of
// this program's own code ("LorimelApp: VQX3Foo::bar()"). Reads the report only.
class VQX3AnalyticsCrashParser {
public:
    inline static const QString ClassName = QStringLiteral("VQX3AnalyticsCrashParser");

    explicit VQX3AnalyticsCrashParser(CrashReport report);

    const CrashReport& crashReport() const { return m_crashReport; }

    // "%@ %@ %@": the signal part, the exception part and the location; empty parts
    // keep their blanks. Also written to the log.
    QString crashDescription() const;
    QString findCrashLineInAllThreads() const;
    QString findCrashLineInThread(const CrashReport::Thread& thread) const;
    // The line of the first frame of an own image; empty when there is none.
    QString getCrashLineFromStackFrame(const QList<CrashReport::Frame>& frames) const;
    // "image: symbol"; "image: 0x..." for a frame without a symbol name.
    QString stringFromFrameInfo(const CrashReport::Frame& frame) const;

    // Whether an image's file name is one of this program's own binaries or libraries.
    static bool isOwnImage(const QString& imageFileName);

private:
    CrashReport m_crashReport;
};
