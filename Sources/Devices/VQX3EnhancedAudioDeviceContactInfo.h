#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>

struct ContactData;
class VQX3PlantronicsContact;

// The remote party of a call, as the headset shows it. Any text may be null.
class VQX3EnhancedAudioDeviceContactInfo {
public:
    inline static const QString ClassName = QStringLiteral("VQX3EnhancedAudioDeviceContactInfo");

    VQX3EnhancedAudioDeviceContactInfo() = default;
    VQX3EnhancedAudioDeviceContactInfo(const QString& name, const QString& phone) : m_name(name), m_phone(phone) {}

    // The contact data of a headset's call request; each text is read up to its first
    // zero or its capacity, so an empty member gives the empty text.
    static VQX3EnhancedAudioDeviceContactInfo contactInfoWithContactData(const ContactData& data);

    // A new runtime record owned by the caller; a null text becomes the empty text.
    std::unique_ptr<VQX3PlantronicsContact> plantronicsContact() const;
    // For log lines: the remote party's details are personal data and stay out of them.
    QString description() const;

    qint64 identifier() const { return m_identifier; }
    void setIdentifier(qint64 value) { m_identifier = value; }
    QString name() const { return m_name; }
    void setName(const QString& value) { m_name = value; }
    QString friendlyName() const { return m_friendlyName; }
    void setFriendlyName(const QString& value) { m_friendlyName = value; }
    QString sipURI() const { return m_sipURI; }
    void setSipURI(const QString& value) { m_sipURI = value; }
    QString phone() const { return m_phone; }
    void setPhone(const QString& value) { m_phone = value; }
    QString workPhone() const { return m_workPhone; }
    void setWorkPhone(const QString& value) { m_workPhone = value; }
    QString mobilePhone() const { return m_mobilePhone; }
    void setMobilePhone(const QString& value) { m_mobilePhone = value; }
    QString homePhone() const { return m_homePhone; }
    void setHomePhone(const QString& value) { m_homePhone = value; }
    QString email() const { return m_email; }
    void setEmail(const QString& value) { m_email = value; }

private:
    qint64 m_identifier = 0;
    QString m_name;
    QString m_friendlyName;
    QString m_sipURI;
    QString m_phone;
    QString m_workPhone;
    QString m_mobilePhone;
    QString m_homePhone;
    QString m_email;
};
