// XML replies read as nested dictionaries (the form server replies are looked into).
// The input is a dotted key path, a NUL, then the document. Any document reads as a
// tree or as nothing, and every lookup on it answers without failing.
#include "FuzzSupport.h"

#include "Sources/Toolkit/VQX3NSDictionaryXMLNotNSNull.h"

using namespace VQX3NSDictionaryXMLNotNSNull;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSupport::initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype end = input.indexOf('\0');
    const QString path = end < 0 ? QString() : QString::fromUtf8(input.left(end));
    const std::optional<QVariantMap> tree = dictionaryOrNilWithXMLData(end < 0 ? input : input.mid(end + 1));
    if (!tree) {
        return 0;
    }
    stringOrNilValueForKeyPath(*tree, path);
    arrayOrNilValueForKeyPath(*tree, path);
    dictionaryOrNilValueForKeyPath(*tree, path);
    validatedValue(*tree);
    return 0;
}
