/*
 * Answers directory searches without a network, either from the SimulatedDirectory of the shared
 * simulated deployment or with no one at all. A search looks people up at once on the caller's
 * thread, turns them into contact data and posts the handler to the main thread, so the handler is
 * not called from within search(). The two classes are hidden here and reached through the factory
 * functions at the end.
 */
#include "KXDirectoryPerson.h"
#include "KXDirectorySource.h"

#include "Platform/Foundation/Dispatch.h"
#include "Platform/Simulation/Directory/SimulatedDirectory.h"
#include "Platform/Simulation/SimulatedDeployment.h"
#include "Platform/VornuKexcore/KXErrorDomain.h"

namespace {

class KXSimulatedDirectorySource : public KXDirectorySource {
public:
    void search(const KXDirectoryQuery& query, Handler handler) override {
        auto& directory = SimulatedDeployment::shared().store<SimulatedDirectory>();
        std::optional<Error> error;
        QList<KXContactData> people;
        // An unreachable server is tested first, as a bind needs a connection: with both faults
        // set, the answer is the failed connection. In either case the list of people stays empty.
        if (directory.isUnreachable()) {
            error = KXMakeError(KXErrorDirectoryLdapConnectFailed);
        } else if (directory.refusesBind()) {
            error = KXMakeError(KXErrorAuthenticationFailure, 49);
        } else {
            QList<SimulatedDirectoryPerson> found;
            switch (query.kind) {
            case KXDirectoryQuery::Kind::Name:
                found = directory.search(query.text, SimulatedDirectoryMatch::Name, query.maxResults);
                break;
            case KXDirectoryQuery::Kind::Number:
                found = directory.search(query.text, SimulatedDirectoryMatch::Number, query.maxResults);
                break;
            case KXDirectoryQuery::Kind::Handle:
                found = directory.search(query.text, SimulatedDirectoryMatch::Handle, query.maxResults);
                break;
            case KXDirectoryQuery::Kind::Own:
                found = directory.search(query.text, SimulatedDirectoryMatch::Own, query.maxResults);
                break;
            case KXDirectoryQuery::Kind::Any:
                found = directory.search(query.text, SimulatedDirectoryMatch::Any, query.maxResults);
                break;
            // The one kind that ignores query.text and searches by the separate name, location and
            // department.
            case KXDirectoryQuery::Kind::Fields:
                found = directory.searchFields(query.name, query.location, query.department, query.maxResults);
                break;
            }
            for (const auto& person : found) {
                people.append(KXDirectoryPerson::contactData(person));
            }
        }
        // The handler is called without a check, so callers must pass one that is not empty.
        dispatchMain([handler = std::move(handler), people, error] { handler(people, error); });
    }
};

// No directory configured: every search finds no one, as an empty directory would.
class KXEmptyDirectorySource : public KXDirectorySource {
public:
    void search(const KXDirectoryQuery&, Handler handler) override {
        dispatchMain([handler = std::move(handler)] { handler({}, std::nullopt); });
    }
};

} // namespace

std::unique_ptr<KXDirectorySource> makeSimulatedDirectorySource() {
    return std::make_unique<KXSimulatedDirectorySource>();
}

std::unique_ptr<KXDirectorySource> makeEmptyDirectorySource() { return std::make_unique<KXEmptyDirectorySource>(); }
