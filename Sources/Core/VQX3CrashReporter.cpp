#include "VQX3CrashReporter.h"

#include "Platform/Foundation/SharedInstances.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3CrashReporterConfiguration.h"

#include <QDir>
#include <QFile>

namespace {

std::shared_ptr<VQX3CrashReporter>& reporterSlot() {
    static SharedSlot<std::shared_ptr<VQX3CrashReporter>> slot;
    return *slot;
}

} // namespace

VQX3CrashReporter::VQX3CrashReporter(std::shared_ptr<VQX3CrashReporterConfiguration> config)
    : m_config(std::move(config)) {}

std::shared_ptr<VQX3CrashReporter>
VQX3CrashReporter::initializeWithConfig(std::shared_ptr<VQX3CrashReporterConfiguration> config) {
    reporterSlot() = std::make_shared<VQX3CrashReporter>(std::move(config));
    return reporterSlot();
}

std::shared_ptr<VQX3CrashReporter> VQX3CrashReporter::instance() { return reporterSlot(); }

bool VQX3CrashReporter::savePendingCrashDataIfAvailable() { return false; }

bool VQX3CrashReporter::shouldShowAlert() const { return m_config && m_config->crashCount() > 2; }

void VQX3CrashReporter::enable() {
    m_enabled = true;
    VQX3Log::info("[%@] Crash capture enabled", ClassName);
}

void VQX3CrashReporter::removeOldReports() {
    if (!m_config) {
        return;
    }
    QDir folder(m_config->reportDirectoryPath());
    const QFileInfoList archives =
        folder.entryInfoList({m_config->filePrefix() + QStringLiteral("-report*.zip")}, QDir::Files, QDir::Time);
    for (qsizetype i = m_config->maxNumberOfReports(); i < archives.size(); ++i) {
        QFile::remove(archives.at(i).absoluteFilePath());
    }
}

void VQX3CrashReporter::setUserLogged(bool logged) {
    if (!m_config) {
        return;
    }
    m_config->setUserLogged(logged);
    if (logged) {
        m_config->setCrashCount(0);
    }
}
