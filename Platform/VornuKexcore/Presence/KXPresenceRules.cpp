#include "KXPresenceRules.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>

namespace {

constexpr const char* CommonPolicy = "urn:ietf:params:xml:ns:common-policy";
constexpr const char* PresRules = "urn:ietf:params:xml:ns:pres-rules";
constexpr const char* AllowRuleId = "pres_allow_watchers";
constexpr const char* BlockRuleId = "pres_block_watchers";

struct DocumentDeleter {
    void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using Document = std::unique_ptr<xmlDoc, DocumentDeleter>;

Document read(const QByteArray& text) {
    return Document(xmlReadMemory(text.constData(), int(text.size()), "pres-rules.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
}

bool is(const xmlNode* node, const char* name, const char* ns) {
    return node && node->type == XML_ELEMENT_NODE && node->ns && xmlStrEqual(node->ns->href, BAD_CAST ns) &&
           xmlStrEqual(node->name, BAD_CAST name);
}

xmlNode* child(xmlNode* node, const char* name, const char* ns) {
    for (xmlNode* c = node ? node->children : nullptr; c; c = c->next) {
        if (is(c, name, ns)) {
            return c;
        }
    }
    return nullptr;
}

QString attribute(xmlNode* node, const char* name) {
    xmlChar* value = xmlGetProp(node, BAD_CAST name);
    const QString text = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)) : QString();
    xmlFree(value);
    return text;
}

QString text(xmlNode* node) {
    xmlChar* value = xmlNodeGetContent(node);
    const QString result = value ? QString::fromUtf8(reinterpret_cast<const char*>(value)).trimmed() : QString();
    xmlFree(value);
    return result;
}

// "sip:user@domain" (or "pres:", "sips:") as "user@domain", compared without case.
QString addressOf(QString uri) {
    uri = uri.trimmed();
    for (const QLatin1String scheme : {QLatin1String("sips:"), QLatin1String("sip:"), QLatin1String("pres:")}) {
        if (uri.startsWith(scheme, Qt::CaseInsensitive)) {
            return uri.mid(scheme.size()).toLower();
        }
    }
    return uri.toLower();
}

xmlNode* ruleSet(xmlDoc* document) {
    xmlNode* root = document ? xmlDocGetRootElement(document) : nullptr;
    return is(root, "ruleset", CommonPolicy) ? root : nullptr;
}

// The namespace on the root, declared there when the document has none for it.
xmlNs* namespaceOn(xmlNode* root, const char* href, const char* prefix) {
    if (xmlNs* found = xmlSearchNsByHref(root->doc, root, BAD_CAST href)) {
        return found;
    }
    for (int n = 0;; ++n) {
        const QByteArray name = n == 0 ? QByteArray(prefix) : QByteArray(prefix) + QByteArray::number(n);
        if (!xmlSearchNs(root->doc, root, BAD_CAST name.constData())) {
            return xmlNewNs(root, BAD_CAST href, BAD_CAST name.constData());
        }
    }
}

// The sub-handling values in the order the common policy combines them: the highest wins.
int subHandlingRank(const QString& value) {
    if (value == QLatin1String("allow")) {
        return 3;
    }
    if (value == QLatin1String("polite-block")) {
        return 2;
    }
    if (value == QLatin1String("confirm")) {
        return 1;
    }
    return value == QLatin1String("block") ? 0 : -1;
}

} // namespace

std::optional<QHash<QString, bool>> KXPresenceRules::decisions(const QByteArray& document) {
    const Document parsed = read(document);
    xmlNode* rules = ruleSet(parsed.get());
    if (!rules) {
        return std::nullopt;
    }
    QHash<QString, int> ranks;
    for (xmlNode* rule = rules->children; rule; rule = rule->next) {
        if (!is(rule, "rule", CommonPolicy)) {
            continue;
        }
        xmlNode* handling = child(child(rule, "actions", CommonPolicy), "sub-handling", PresRules);
        const int rank = handling ? subHandlingRank(text(handling)) : -1;
        xmlNode* identity = child(child(rule, "conditions", CommonPolicy), "identity", CommonPolicy);
        if (rank < 0 || !identity) {
            continue;
        }
        for (xmlNode* one = identity->children; one; one = one->next) {
            if (is(one, "one", CommonPolicy)) {
                const QString address = addressOf(attribute(one, "id"));
                if (!address.isEmpty()) {
                    ranks[address] = std::max(ranks.value(address, -1), rank);
                }
            }
        }
    }
    QHash<QString, bool> result;
    for (auto it = ranks.constBegin(); it != ranks.constEnd(); ++it) {
        if (it.value() != 1) {
            result.insert(it.key(), it.value() == 3);
        }
    }
    return result;
}

std::optional<QByteArray> KXPresenceRules::withWatcher(const QByteArray& document, const QString& watcher, bool allow) {
    Document parsed;
    if (document.trimmed().isEmpty()) {
        parsed.reset(xmlNewDoc(BAD_CAST "1.0"));
        xmlNode* root = xmlNewNode(nullptr, BAD_CAST "ruleset");
        xmlDocSetRootElement(parsed.get(), root);
        xmlSetNs(root, xmlNewNs(root, BAD_CAST CommonPolicy, BAD_CAST "cr"));
        xmlNewNs(root, BAD_CAST PresRules, BAD_CAST "pr");
    } else {
        parsed = read(document);
    }
    xmlNode* rules = ruleSet(parsed.get());
    const QString address = addressOf(watcher);
    if (!rules || address.isEmpty()) {
        return std::nullopt;
    }
    xmlNs* cr = namespaceOn(rules, CommonPolicy, "cr");
    xmlNs* pr = namespaceOn(rules, PresRules, "pr");
    const char* ownId = allow ? AllowRuleId : BlockRuleId;
    xmlNode* own = nullptr;
    for (xmlNode* rule = rules->children; rule;) {
        xmlNode* next = rule->next;
        if (is(rule, "rule", CommonPolicy)) {
            if (xmlNode* identity = child(child(rule, "conditions", CommonPolicy), "identity", CommonPolicy)) {
                bool named = false;
                for (xmlNode* one = identity->children; one;) {
                    xmlNode* following = one->next;
                    if (is(one, "one", CommonPolicy) && addressOf(attribute(one, "id")) == address) {
                        xmlUnlinkNode(one);
                        xmlFreeNode(one);
                        named = true;
                    }
                    one = following;
                }
                if (named && !xmlFirstElementChild(identity)) {
                    // A rule for nobody would apply to everybody.
                    xmlUnlinkNode(rule);
                    xmlFreeNode(rule);
                    rule = next;
                    continue;
                }
            }
            if (attribute(rule, "id") == QLatin1String(ownId)) {
                own = rule;
            }
        }
        rule = next;
    }
    xmlNode* identity = own ? child(child(own, "conditions", CommonPolicy), "identity", CommonPolicy) : nullptr;
    if (!identity) {
        if (own) {
            xmlUnlinkNode(own);
            xmlFreeNode(own);
        }
        own = xmlNewChild(rules, cr, BAD_CAST "rule", nullptr);
        xmlNewProp(own, BAD_CAST "id", BAD_CAST ownId);
        identity = xmlNewChild(xmlNewChild(own, cr, BAD_CAST "conditions", nullptr), cr, BAD_CAST "identity", nullptr);
        xmlNewChild(xmlNewChild(own, cr, BAD_CAST "actions", nullptr), pr, BAD_CAST "sub-handling",
                    BAD_CAST(allow ? "allow" : "block"));
        xmlNode* transformations = xmlNewChild(own, cr, BAD_CAST "transformations", nullptr);
        if (allow) {
            // An allowed watcher sees all of the presence.
            xmlNewChild(xmlNewChild(transformations, pr, BAD_CAST "provide-services", nullptr), pr,
                        BAD_CAST "all-services", nullptr);
            xmlNewChild(xmlNewChild(transformations, pr, BAD_CAST "provide-persons", nullptr), pr,
                        BAD_CAST "all-persons", nullptr);
            xmlNewChild(xmlNewChild(transformations, pr, BAD_CAST "provide-devices", nullptr), pr,
                        BAD_CAST "all-devices", nullptr);
            xmlNewChild(transformations, pr, BAD_CAST "provide-all-attributes", nullptr);
        }
    }
    xmlNode* one = xmlNewChild(identity, cr, BAD_CAST "one", nullptr);
    xmlNewProp(one, BAD_CAST "id", BAD_CAST(QStringLiteral("sip:") + address).toUtf8().constData());
    xmlChar* written = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(parsed.get(), &written, &size, "UTF-8", 0);
    QByteArray result(reinterpret_cast<const char*>(written), size);
    xmlFree(written);
    return result;
}
