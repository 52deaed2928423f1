// Building the settings model of the largest layout against a bare libxml2 pass over
// the same file: the model should cost less than two bare reads.

#include "Sources/Configuration/VQX3Config.h"
#include "Sources/Configuration/VQX3SettingsModel.h"
#include "Sources/Configuration/VQX3XMLSettingsProvider.h"
#include "Sources/Configuration/VQX3XSDConfigurationItem.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/VQXLibrary/VQXLClient.h"
#include "Platform/VQXLibrary/VQXLDeviceData.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <libxml/xmlreader.h>

namespace {

// The program's own resources, found as the program finds them (not from this file's
// name, which the compiler cache gives relative to the build folder).
QString largestLayout() { return QDir(Bundle::defaultResourcePath()).filePath(QStringLiteral("configuration-ZR.xml")); }

// A figure of a missing layout would be the cost of opening nothing.
bool layoutFound(benchmark::State& state) {
    if (QFileInfo::exists(largestLayout())) {
        return true;
    }
    state.SkipWithError(qPrintable(QStringLiteral("no layout at %1").arg(largestLayout())));
    return false;
}

// Points the preferences at a private folder; the binder's environment, over a client of
// our own.
VQX3XMLSettingsProvider::Environment& prepareEnvironment() {
    static QTemporaryDir home;
    // A fresh client and configuration over the largest layout, nothing read from the desktop.
    class Sources final : public VQX3XMLSettingsProvider::Environment {
    public:
        std::shared_ptr<VQXLClient> client() override { return m_client; }
        std::shared_ptr<VQX3Config> savedConfig() override { return std::make_shared<VQX3Config>(); }
        bool launchOnLogin() override { return false; }
        bool analyticsManualOptOut() override { return false; }
        QList<QSslCertificate> certificates() override { return {}; }
        int presenceACLPolicy() override { return 2; }
        QString layoutPath(VQXLApplicationMode) override { return largestLayout(); }

    private:
        std::shared_ptr<VQXLClient> m_client = std::make_shared<VQXLClient>(std::make_shared<VQXLDeviceData>());
    };
    static Sources* const sources = [] {
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
        return new Sources;
    }();
    return *sources;
}

} // namespace

// Opens the file and visits every node, touching its name and value: the floor.
static void BM_SettingsLayoutBareTextReader(benchmark::State& state) {
    if (!layoutFound(state)) {
        return;
    }
    const QByteArray path = QFile::encodeName(largestLayout());
    for (auto _ : state) {
        xmlTextReaderPtr reader = xmlReaderForFile(path.constData(), nullptr, XML_PARSE_NOBLANKS | XML_PARSE_NOCDATA);
        qsizetype nodes = 0;
        while (xmlTextReaderRead(reader) == 1) {
            benchmark::DoNotOptimize(xmlTextReaderNodeType(reader));
            benchmark::DoNotOptimize(xmlTextReaderDepth(reader));
            benchmark::DoNotOptimize(xmlTextReaderConstLocalName(reader));
            benchmark::DoNotOptimize(xmlTextReaderConstValue(reader));
            ++nodes;
        }
        xmlFreeTextReader(reader);
        benchmark::DoNotOptimize(nodes);
    }
}
BENCHMARK(BM_SettingsLayoutBareTextReader)->Unit(benchmark::kMicrosecond);

// The item tree alone.
static void BM_SettingsLayoutItemTree(benchmark::State& state) {
    if (!layoutFound(state)) {
        return;
    }
    const QString path = largestLayout();
    for (auto _ : state) {
        auto root = VQX3XMLSettingsProvider::readConfigurationFromFile(path);
        benchmark::DoNotOptimize(root.get());
    }
}
BENCHMARK(BM_SettingsLayoutItemTree)->Unit(benchmark::kMicrosecond);

// The whole model as the settings window asks for it: the configuration copy, the
// preferences, the tree, the binding and the pruning.
static void BM_SettingsModelBuild(benchmark::State& state) {
    if (!layoutFound(state)) {
        return;
    }
    auto& environment = prepareEnvironment();
    for (auto _ : state) {
        auto model = VQX3XMLSettingsProvider::generateSettingsModelForMode(environment, VQXLApplicationMode::Full);
        benchmark::DoNotOptimize(model.get());
    }
}
BENCHMARK(BM_SettingsModelBuild)->Unit(benchmark::kMicrosecond);
