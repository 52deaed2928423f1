// Calendar server replies as the calendar client reads them. The input is a dotted path
// below the root, a NUL, then the reply. Any reply is read as a tree within the reply
// limits or refused, in time linear in its size, and every lookup on the tree answers.
#include "FuzzSupport.h"

#include "Sources/Calendar/VQX3EWSReplyLimits.h"
#include "Sources/Calendar/VQX3EWSXMLNode.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    FuzzSupport::initialize(argc, argv);
    return 0;
}

namespace {

// Every node once, depth first, without recursion (a deep tree must not end the stack).
void walk(const VQX3EWSXMLNode& root) {
    std::vector<const VQX3EWSXMLNode*> pending{&root};
    while (!pending.empty()) {
        const VQX3EWSXMLNode* node = pending.back();
        pending.pop_back();
        (void)node->name();
        (void)node->text();
        (void)node->attribute(QStringLiteral("Id"));
        for (const VQX3EWSXMLNode& child : node->children()) {
            pending.push_back(&child);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype end = input.indexOf('\0');
    const QString path = end < 0 ? QString() : QString::fromUtf8(input.left(end));
    const QByteArray reply = end < 0 ? input : input.mid(end + 1);
    const bool within = VQX3EWSReplyLimits::withinLimits(reply);
    const std::optional<VQX3EWSXMLNode> root = VQX3EWSXMLNode::parse(reply);
    if (!root) {
        return 0;
    }
    if (!within) {
        __builtin_trap(); // a reply beyond the limits was read
    }
    walk(*root);
    root->list(path);
    root->node(path);
    root->string(path);
    return 0;
}
