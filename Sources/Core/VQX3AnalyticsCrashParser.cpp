#include "VQX3AnalyticsCrashParser.h"

#include "Sources/Launch/VQX3SimpleLogger.h"

#include <QFileInfo>

VQX3AnalyticsCrashParser::VQX3AnalyticsCrashParser(CrashReport report) : m_crashReport(std::move(report)) {}

bool VQX3AnalyticsCrashParser::isOwnImage(const QString& imageFileName) {
    // The maker's images carry its name; the application, the install manager and their
    // helpers carry the product's.
    return imageFileName.contains(QLatin1String("Vornu")) ||
           imageFileName.contains(QLatin1String("lorimel"), Qt::CaseInsensitive);
}

QString VQX3AnalyticsCrashParser::stringFromFrameInfo(const CrashReport::Frame& frame) const {
    QString image = m_crashReport.imagePathForAddress(frame.instructionPointer);
    if (image.isEmpty()) {
        image = frame.imagePath;
    }
    const QString symbol =
        frame.symbolName.isEmpty() ? QStringLiteral("0x%1").arg(frame.instructionPointer, 0, 16) : frame.symbolName;
    return QStringLiteral("%1: %2").arg(QFileInfo(image).fileName(), symbol);
}

QString VQX3AnalyticsCrashParser::getCrashLineFromStackFrame(const QList<CrashReport::Frame>& frames) const {
    for (const CrashReport::Frame& frame : frames) {
        QString image = m_crashReport.imagePathForAddress(frame.instructionPointer);
        if (image.isEmpty()) {
            image = frame.imagePath;
        }
        if (isOwnImage(QFileInfo(image).fileName())) {
            return stringFromFrameInfo(frame);
        }
    }
    return QString();
}

QString VQX3AnalyticsCrashParser::findCrashLineInThread(const CrashReport::Thread& thread) const {
    const QString own = getCrashLineFromStackFrame(thread.frames);
    if (!own.isEmpty() || thread.frames.isEmpty()) {
        return own;
    }
    return stringFromFrameInfo(thread.frames.first());
}

QString VQX3AnalyticsCrashParser::findCrashLineInAllThreads() const {
    for (const CrashReport::Thread& thread : m_crashReport.threads) {
        if (thread.crashed) {
            return findCrashLineInThread(thread);
        }
    }
    return QString();
}

QString VQX3AnalyticsCrashParser::crashDescription() const {
    QString signalPart;
    if (m_crashReport.hasSignal) {
        signalPart = QStringLiteral("%1(%2)").arg(m_crashReport.signalName, m_crashReport.signalCode);
    }
    QString exceptionPart;
    QString location;
    if (m_crashReport.hasException) {
        QString reason = m_crashReport.exceptionReason;
        const qsizetype cut = reason.indexOf(QLatin1String("]:"));
        if (cut >= 0) {
            reason.truncate(cut + 2);
        }
        exceptionPart = QStringLiteral("%1 %2").arg(m_crashReport.exceptionName, reason);
        location = getCrashLineFromStackFrame(m_crashReport.exceptionFrames);
    }
    if (location.isEmpty()) {
        location = findCrashLineInAllThreads();
    }
    const QString line = QStringLiteral("%1 %2 %3").arg(signalPart, exceptionPart, location);
    VQX3SimpleLogger::writeToSystemLog(line);
    return line;
}
