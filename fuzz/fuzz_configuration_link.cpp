// Configuration links ("vornu:config?<address>&reset") come from web pages and mail.
// Any text parses to a result or to nothing, and a configuration action always names
// an address.
#include "FuzzSupport.h"

#include "Sources/Configuration/VQX3ConfigurationURLParser.h"

#include <QUrl>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(FuzzSupport::bytes(data, size));
    const auto fromText = VQX3ConfigurationURLParser::parse(text);
    const auto fromURL = VQX3ConfigurationURLParser::parse(QUrl(text));
    for (const auto& result : {fromText, fromURL}) {
        if (result && result->action == VQX3ConfigurationURLData::ActionConfiguration &&
            result->configurationFileURL.isEmpty()) {
            FuzzSupport::fail("a configuration action names an address", text);
        }
    }
    VQX3ConfigurationURLParser::addingSchemeIfMissing(text);
    return 0;
}
