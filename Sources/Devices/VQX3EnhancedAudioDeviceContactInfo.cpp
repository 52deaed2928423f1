/*
 * Carries the details of a call's remote party between the headset runtime's records and the
 * application's strings. contactInfoWithContactData reads the fixed-size texts of a ContactData
 * into a value, and plantronicsContact builds a new record from such a value. The identifier is 64
 * bits wide in the value and is narrowed on the way out.
 */
#include "VQX3EnhancedAudioDeviceContactInfo.h"

#include "VQX3PlantronicsContact.h"

#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Headset/SpokesRuntime.h"
#include "Sources/Support/VQX3NSString.h"

namespace {
QString read(const char32_t* buffer, std::size_t capacity) {
    return VQX3NSString::stringWithWideCharString(buffer, static_cast<qsizetype>(capacity));
}
} // namespace

VQX3EnhancedAudioDeviceContactInfo
VQX3EnhancedAudioDeviceContactInfo::contactInfoWithContactData(const ContactData& data) {
    VQX3EnhancedAudioDeviceContactInfo info;
    info.m_name = read(data.name, SpokesNameCapacity);
    info.m_friendlyName = read(data.friendlyName, SpokesNameCapacity);
    info.m_identifier = data.id;
    info.m_sipURI = read(data.sipUri, SpokesSipUriCapacity);
    info.m_phone = read(data.phone, SpokesNumberCapacity);
    info.m_workPhone = read(data.workPhone, SpokesNumberCapacity);
    info.m_mobilePhone = read(data.mobilePhone, SpokesNumberCapacity);
    info.m_homePhone = read(data.homePhone, SpokesNumberCapacity);
    info.m_email = read(data.email, SpokesNumberCapacity);
    return info;
}

std::unique_ptr<VQX3PlantronicsContact> VQX3EnhancedAudioDeviceContactInfo::plantronicsContact() const {
    auto contact = std::make_unique<VQX3PlantronicsContact>();
    // Only the low 32 bits survive, and the top one of them becomes the sign: 4294967301 gives 5
    // and 4294967295 gives -1. Identifiers that differ only in the upper half become equal.
    contact->setID(static_cast<std::int32_t>(static_cast<quint32>(m_identifier & 0xffffffff)));
    const auto set = [&contact](void (VQX3PlantronicsContact::*setter)(const char32_t*), const QString& text) {
        // The setter gets a pointer into this local string, which is gone when the lambda returns,
        // so a setter has to copy whatever it keeps.
        const std::u32string wide = VQX3NSString::wideCharString(text);
        (contact.get()->*setter)(wide.c_str());
    };
    set(&VQX3PlantronicsContact::setName, m_name);
    set(&VQX3PlantronicsContact::setFriendlyName, m_friendlyName);
    set(&VQX3PlantronicsContact::setSipUri, m_sipURI);
    set(&VQX3PlantronicsContact::setEmail, m_email);
    set(&VQX3PlantronicsContact::setPhone, m_phone);
    set(&VQX3PlantronicsContact::setWorkPhone, m_workPhone);
    set(&VQX3PlantronicsContact::setMobilePhone, m_mobilePhone);
    set(&VQX3PlantronicsContact::setHomePhone, m_homePhone);
    return contact;
}

QString VQX3EnhancedAudioDeviceContactInfo::description() const {
    return cocoaFormat(QStringLiteral("%@: identifier: '%ld', details: Data omitted due to privacy restrictions"),
                       ClassName, m_identifier);
}
