/*
 * Stores the contact fields as owned UTF-32 strings plus a numeric id, behind the runtime's getter
 * and setter interface. Text setters all go through assign, and text getters hand out a pointer
 * into the matching string. A new record has id 0 and empty texts, so no text getter returns null.
 */
#pragma once

#include "Platform/Headset/SpokesRuntime.h"

#include <cstdint>
#include <string>

// The headset runtime's record of the remote party of one call command. A getter's
// text stays valid while the record lives; a setter copies zero-terminated text and
// takes a null pointer as the empty text.
class VQX3PlantronicsContact final : public IContact {
public:
    // The pointer refers to the string's own buffer, so setting the same field again can
    // invalidate it; a caller that needs the old text copies it first. The other text getters work
    // alike.
    const char32_t* getName() override { return m_name.c_str(); }
    void setName(const char32_t* text) override { assign(m_name, text); }
    const char32_t* getFriendlyName() override { return m_friendlyName.c_str(); }
    void setFriendlyName(const char32_t* text) override { assign(m_friendlyName, text); }
    std::int32_t getID() override { return m_identifier; }
    void setID(std::int32_t id) override { m_identifier = id; }
    const char32_t* getSipUri() override { return m_sipUri.c_str(); }
    void setSipUri(const char32_t* text) override { assign(m_sipUri, text); }
    const char32_t* getPhone() override { return m_phone.c_str(); }
    void setPhone(const char32_t* text) override { assign(m_phone, text); }
    const char32_t* getEmail() override { return m_email.c_str(); }
    void setEmail(const char32_t* text) override { assign(m_email, text); }
    const char32_t* getWorkPhone() override { return m_workPhone.c_str(); }
    void setWorkPhone(const char32_t* text) override { assign(m_workPhone, text); }
    const char32_t* getMobilePhone() override { return m_mobilePhone.c_str(); }
    void setMobilePhone(const char32_t* text) override { assign(m_mobilePhone, text); }
    const char32_t* getHomePhone() override { return m_homePhone.c_str(); }
    void setHomePhone(const char32_t* text) override { assign(m_homePhone, text); }
    ~VQX3PlantronicsContact() override = default;

private:
    // The null test is needed because assigning a null pointer to a std::u32string is undefined
    // behaviour. Copying stops at the first zero character.
    static void assign(std::u32string& field, const char32_t* text) {
        if (text) {
            field = text;
        } else {
            field.clear();
        }
    }

    std::int32_t m_identifier = 0;
    std::u32string m_name;
    std::u32string m_friendlyName;
    std::u32string m_sipUri;
    std::u32string m_email;
    std::u32string m_phone;
    std::u32string m_workPhone;
    std::u32string m_mobilePhone;
    std::u32string m_homePhone;
};
