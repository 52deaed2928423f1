/*
 * Fills a SimulatedProvisioning with one domain and three users who can sign in without further
 * set-up. The domain record holds the settings shared by everyone in it, and each user record adds
 * personal accounts and passwords, which are laid over the domain's values when a settings file is
 * built. Host names and user addresses all derive from the one domain name, so they stay
 * consistent with each other. SimulatedProvisioning::reset calls install right after emptying its
 * stores.
 */
#include "SimulatedDemoDeployment.h"

#include "SimulatedProvisioning.h"

#include <QVariantList>

namespace SimulatedDemoDeployment {

void install(SimulatedProvisioning& provisioning) {
    const QString domainName = SimulatedProvisioning::DemoDomain;
    SimulatedDomain domain;
    domain.name = domainName;
    // verifyGimloCredential finds the domain by the host of this address and stops at the first
    // match, so no other domain should use the same host.
    domain.gimloPortalUrl = QStringLiteral("https://meet.") + domainName;
    // Keys need the form section.item, because settingsDocument splits them at the first dot and
    // drops a key that has none.
    domain.settings = {
        {QStringLiteral("sipConfiguration.sipEnabled"), true},
        {QStringLiteral("sipConfiguration.sipDomain"), domainName},
        {QStringLiteral("sipConfiguration.sipControllerList"),
         QVariantList{QVariantMap{{QStringLiteral("hostname"), QStringLiteral("sip.") + domainName},
                                  {QStringLiteral("port"), 5061},
                                  {QStringLiteral("transportType"), 4}}}},
        {QStringLiteral("videoConfiguration.enableVideo"), true},
        // The demo's bridge sends each participant on a video stream of its own.
        {QStringLiteral("mediaConfiguration.enableMssVideo"), true},
        {QStringLiteral("conferenceConfiguration.conferenceFactoryUri"),
         QStringLiteral("sip:conference@") + domainName},
        {QStringLiteral("conferenceConfiguration.conferenceFqdnSipDialList"),
         QStringList{QStringLiteral("meet.") + domainName}},
        // The demo's video-meeting portal: each user's own rooms are there.
        {QStringLiteral("conferenceConfiguration.conferencePortalUri"), QStringLiteral("https://meet.") + domainName},
        {QStringLiteral("conferenceConfiguration.unifiedPortalEnabled"), true},
        {QStringLiteral("conferenceConfiguration.lorimelMeetingAccountDiscoveryURL"),
         QStringLiteral("https://meet.") + domainName + QStringLiteral("/discovery")},
        {QStringLiteral("administrationConfiguration.supportEmail"), QStringLiteral("support@") + domainName},
        {QStringLiteral("voiceMailConfiguration.qv900VoicemailNumber"), QStringLiteral("8000")},
        // The simulated messaging server is the domain's instant messaging.
        {QStringLiteral("qibConfiguration.esmEnabled"), true},
        {QStringLiteral("qibConfiguration.esmServerAddress"), QStringLiteral("im.") + domainName},
    };
    provisioning.addDomain(domain);

    struct Person {
        const char* name;
        const char* displayName;
        const char* extension;
    };
    const Person people[] = {
        {"alice", "Alice Archer", "1001"}, {"bob", "Bob Brennan", "1002"}, {"carol", "Carol Castillo", "1003"}};
    for (const Person& person : people) {
        SimulatedUser user;
        const QString name = QLatin1String(person.name);
        user.email = name + QLatin1Char('@') + domainName;
        user.displayName = QLatin1String(person.displayName);
        // For alice this gives alice-demo, the same password for each of the user's services.
        const QString password = name + QStringLiteral("-demo");
        user.credentials.insert(SimulatedProvisioning::AutoConfigService, {user.email, password});
        // The SIP account is the extension, not the address: alice is 1001 here and her email
        // address in the other two services.
        user.credentials.insert(SimulatedProvisioning::SipService, {QLatin1String(person.extension), password});
        user.credentials.insert(SimulatedProvisioning::UnifiedPortalService, {user.email, password});
        // The SIP and portal values repeat the credentials above. The client receives these while
        // the simulation checks those, so a change on one side needs the same change on the other.
        user.settings = {
            {QStringLiteral("sipConfiguration.sipUsername"), QLatin1String(person.extension)},
            {QStringLiteral("sipConfiguration.sipPassword"), password},
            {QStringLiteral("conferenceConfiguration.unifiedPortalUsername"), user.email},
            {QStringLiteral("conferenceConfiguration.unifiedPortalPassword"), password},
            {QStringLiteral("qibConfiguration.esmUsername"), user.email},
            {QStringLiteral("qibConfiguration.esmPassword"), password},
            // The demo domain's calendar server knows every user by address and password.
            {QStringLiteral("ewsConfiguration.ewsUsername"), user.email},
            {QStringLiteral("ewsConfiguration.ewsPassword"), password},
        };
        // addUser replaces a user with the same email, so installing twice still leaves three
        // people.
        provisioning.addUser(user);
    }
}

} // namespace SimulatedDemoDeployment
