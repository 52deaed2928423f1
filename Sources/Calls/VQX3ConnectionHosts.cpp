#include "VQX3ConnectionHosts.h"

#include "Platform/Foundation/InstalledAnswers.h"

#include <utility>

namespace VQX3ConnectionHosts {

CallFeatures& callFeatures() { return InstalledAnswers::current<CallFeatures, NeutralCallFeatures>(); }
CallLog& callLog() { return InstalledAnswers::current<CallLog, NeutralCallLog>(); }
Portal& portal() { return InstalledAnswers::current<Portal, NeutralPortal>(); }
Messaging& messaging() { return InstalledAnswers::current<Messaging, NeutralMessaging>(); }
Presence& presence() { return InstalledAnswers::current<Presence, NeutralPresence>(); }
Contacts& contacts() { return InstalledAnswers::current<Contacts, NeutralContacts>(); }
Calendar& calendar() { return InstalledAnswers::current<Calendar, NeutralCalendar>(); }
Application& application() { return InstalledAnswers::current<Application, NeutralApplication>(); }
HeadsetVendorApp& headsetVendorApp() { return InstalledAnswers::current<HeadsetVendorApp, NeutralHeadsetVendorApp>(); }

std::shared_ptr<CallFeatures> install(std::shared_ptr<CallFeatures> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<CallLog> install(std::shared_ptr<CallLog> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Portal> install(std::shared_ptr<Portal> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Messaging> install(std::shared_ptr<Messaging> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Presence> install(std::shared_ptr<Presence> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Contacts> install(std::shared_ptr<Contacts> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Calendar> install(std::shared_ptr<Calendar> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<Application> install(std::shared_ptr<Application> answers) {
    return InstalledAnswers::install(std::move(answers));
}
std::shared_ptr<HeadsetVendorApp> install(std::shared_ptr<HeadsetVendorApp> answers) {
    return InstalledAnswers::install(std::move(answers));
}

} // namespace VQX3ConnectionHosts
