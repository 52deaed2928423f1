#include "VQX3XSDConfigurationItem.h"

#include "VQX3SettingsLayout.h"
#include "VQX3XSDConfigurationNameTables.h"
#include "VQX3XSDConfigurationSelectionItem.h"

#include <libxml/xmlreader.h>

#include <optional>
#include <string_view>

#include <functional>

namespace VQX3SettingsLayout {

enum class ItemField : int {
    TitleKey,
    ButtonTitleKey,
    LabelAccessibility,
    ControlAccessibility,
    ButtonAccessibility,
    VqxlPath,
    LocalPath,
    Filter,
    PasswordPath,
    GlobalSsoPath,
    ServiceSsoPath,
    ServicePath,
    PasswordLabelAccessibility,
    PasswordControlAccessibility,
    Filename,
    ItemType,
    OnClickAction,
    UnitType,
    AudioDeviceType,
    CredentialsType,
    MinValue,
    MaxValue,
    IsService,
    ShouldLockIfUnifiedLoginLocked,
    ForceObscure,
    ForceLock,
    ObscureInput,
    ConvertToHyperlink,
    FlipBoolValue,
    SubItem,
    SelectionItem,
};

} // namespace VQX3SettingsLayout

namespace {

using Field = VQX3SettingsLayout::ItemField;

struct FieldName {
    std::string_view name;
    Field field;
};

// The layouts' element names, the most frequent first: a name is found by a short scan.
constexpr FieldName FieldNames[] = {
    {"titleKey", Field::TitleKey},
    {"itemType", Field::ItemType},
    {"labelAccessibilityDescription", Field::LabelAccessibility},
    {"subItem", Field::SubItem},
    {"controlAccessibilityDescription", Field::ControlAccessibility},
    {"vqxlConfigItemPath", Field::VqxlPath},
    {"selectionItem", Field::SelectionItem},
    {"localConfigItemPath", Field::LocalPath},
    {"onClickActionType", Field::OnClickAction},
    {"vqxlPasswordConfigItemPath", Field::PasswordPath},
    {"vqxlGlobalSsoConfigItemPath", Field::GlobalSsoPath},
    {"passwordLabelAccessibilityDescription", Field::PasswordLabelAccessibility},
    {"passwordControlAccessibilityDescription", Field::PasswordControlAccessibility},
    {"credentialsType", Field::CredentialsType},
    {"vqxlServiceConfigItemPath", Field::ServicePath},
    {"isService", Field::IsService},
    {"filterRegularExpression", Field::Filter},
    {"audioDeviceConfigurationType", Field::AudioDeviceType},
    {"vqxlServiceSsoConfigItemPath", Field::ServiceSsoPath},
    {"convertToHyperlink", Field::ConvertToHyperlink},
    {"shouldLockIfUnifiedLoginLocked", Field::ShouldLockIfUnifiedLoginLocked},
    {"filename", Field::Filename},
    {"buttonAccessibilityDescription", Field::ButtonAccessibility},
    {"obscureInput", Field::ObscureInput},
    {"flipBoolValue", Field::FlipBoolValue},
    {"buttonTitleKey", Field::ButtonTitleKey},
    {"unitType", Field::UnitType},
    {"minValue", Field::MinValue},
    {"maxValue", Field::MaxValue},
    {"forceObscure", Field::ForceObscure},
    {"forceLock", Field::ForceLock},
};

// The field an element names; nothing for a name outside the grammar.
std::optional<Field> fieldNamed(std::string_view name) {
    for (const FieldName& entry : FieldNames) {
        if (entry.name == name) {
            return entry.field;
        }
    }
    return std::nullopt;
}

void putText(QVariantMap& map, const char* key, const QString& value) {
    if (!value.isNull()) {
        map.insert(QLatin1String(key), value);
    }
}

void putFlag(QVariantMap& map, const char* key, const std::optional<bool>& value) {
    if (value) {
        map.insert(QLatin1String(key), *value);
    }
}

void putNumber(QVariantMap& map, const char* key, const std::optional<double>& value) {
    if (value) {
        map.insert(QLatin1String(key), *value);
    }
}

void putName(QVariantMap& map, const char* key, const QString& name) {
    if (!name.isNull()) {
        map.insert(QLatin1String(key), name);
    }
}

QStringList audioDeviceNames() {
    QStringList names;
    for (int i = 0; i <= 4; ++i) {
        names << stringFromVQX3AudioDeviceType(i);
    }
    return names;
}

QStringList credentialsNames() {
    QStringList names;
    for (int i = 0; i <= 10; ++i) {
        names << stringFromVQX3XSDConfigurationCredentialsType(i);
    }
    return names;
}

} // namespace

VQX3XSDConfigurationItem::~VQX3XSDConfigurationItem() = default;

const QStringList& VQX3XSDConfigurationItem::itemTypeNames() {
    static const QStringList names{QStringLiteral("Unknown"),
                                   QStringLiteral("CategoryConfigurationItem"),
                                   QStringLiteral("LabelConfigurationItem"),
                                   QStringLiteral("LicenseConfigurationItem"),
                                   QStringLiteral("TextFieldConfigurationItem"),
                                   QStringLiteral("CheckBoxConfigurationItem"),
                                   QStringLiteral("PopUpButtonConfigurationItem"),
                                   QStringLiteral("PopUpRightButtonConfigurationItem"),
                                   QStringLiteral("ButtonConfigurationItem"),
                                   QStringLiteral("CredentialsConfigurationItem"),
                                   QStringLiteral("AudioDeviceConfigurationItem"),
                                   QStringLiteral("VideoDeviceConfigurationItem"),
                                   QStringLiteral("TelecommuterDeviceConfigurationItem"),
                                   QStringLiteral("CertificateConfigurationItem"),
                                   QStringLiteral("ClientIdentityCertificateItem"),
                                   QStringLiteral("TextFieldWithButtonConfigurationItem")};
    return names;
}

const QStringList& VQX3XSDConfigurationItem::clickActionNames() {
    static const QStringList names{QStringLiteral("Unknown"),
                                   QStringLiteral("ToggleConfigsVisibility"),
                                   QStringLiteral("Logout"),
                                   QStringLiteral("ResetConfiguration"),
                                   QStringLiteral("CheckConfigurationUpdates"),
                                   QStringLiteral("CheckApplicationUpdates"),
                                   QStringLiteral("ReportAProblem"),
                                   QStringLiteral("ConfigureWithWebAddress"),
                                   QStringLiteral("ConfigureWithEmail"),
                                   QStringLiteral("ShowTutorial"),
                                   QStringLiteral("CheckForServices"),
                                   QStringLiteral("ContinueCheckForServices")};
    return names;
}

const QStringList& VQX3XSDConfigurationItem::unitTypeNames() {
    static const QStringList names{QStringLiteral("Unknown"), QStringLiteral("Entries"), QStringLiteral("Seconds")};
    return names;
}

std::shared_ptr<VQX3XSDConfigurationItem> VQX3XSDConfigurationItem::initWithReader(VQX3XMLTextReader reader,
                                                                                   VQX3SettingsLayoutReading& reading) {
    auto item = std::make_shared<VQX3XSDConfigurationItem>();
    item->readAttributes(reader);
    item->readElements(reader, reading);
    return item;
}

// The texts: titles, accessibility descriptions, key paths, the filter and the file name.
bool VQX3XSDConfigurationItem::storeTextField(Field field, const VQX3SettingsLayout::ElementText& element) {
    switch (field) {
    case Field::TitleKey:
        m_titleKey = element.toString();
        return true;
    case Field::ButtonTitleKey:
        m_buttonTitleKey = element.toString();
        return true;
    case Field::LabelAccessibility:
        m_labelAccessibilityDescription = element.toString();
        return true;
    case Field::ControlAccessibility:
        m_controlAccessibilityDescription = element.toString();
        return true;
    case Field::ButtonAccessibility:
        m_buttonAccessibilityDescription = element.toString();
        return true;
    case Field::VqxlPath:
        m_vqxlConfigItemPath = element.toString();
        return true;
    case Field::LocalPath:
        m_localConfigItemPath = element.toString();
        return true;
    case Field::Filter:
        setFilterRegularExpression(element.toString());
        return true;
    case Field::PasswordPath:
        m_credentials.m_vqxlPasswordConfigItemPath = element.toString();
        return true;
    case Field::GlobalSsoPath:
        m_credentials.m_vqxlGlobalSsoConfigItemPath = element.toString();
        return true;
    case Field::ServiceSsoPath:
        m_credentials.m_vqxlServiceSsoConfigItemPath = element.toString();
        return true;
    case Field::ServicePath:
        m_credentials.m_vqxlServiceConfigItemPath = element.toString();
        return true;
    case Field::PasswordLabelAccessibility:
        m_credentials.m_passwordLabelAccessibilityDescription = element.toString();
        return true;
    case Field::PasswordControlAccessibility:
        m_credentials.m_passwordControlAccessibilityDescription = element.toString();
        return true;
    case Field::Filename:
        m_filename = element.toString();
        return true;
    default:
        return false;
    }
}

// The kinds, numbers and flags, read from the element's bytes, and the device and
// credentials types, read from its text.
void VQX3XSDConfigurationItem::storeCodedField(Field field, const VQX3SettingsLayout::ElementText& element,
                                               VQX3SettingsLayoutReading& reading) {
    using namespace VQX3SettingsLayout;
    switch (field) {
    case Field::ItemType:
        m_itemType = position(itemTypeNames(), element);
        break;
    case Field::OnClickAction:
        m_onClickActionType = position(clickActionNames(), element);
        break;
    case Field::UnitType:
        m_inputRules.m_unitType = position(unitTypeNames(), element);
        break;
    case Field::AudioDeviceType:
        m_audioDeviceConfigurationType = VQX3AudioDeviceTypeFromString(element.toString());
        break;
    case Field::CredentialsType:
        m_credentials.m_credentialsType = VQX3XSDConfigurationCredentialsTypeFromString(element.toString());
        break;
    case Field::MinValue:
        m_inputRules.m_minValue = number(element, reading);
        break;
    case Field::MaxValue:
        m_inputRules.m_maxValue = number(element, reading);
        break;
    case Field::IsService:
        m_credentials.m_isService = flag(element);
        break;
    case Field::ShouldLockIfUnifiedLoginLocked:
        m_credentials.m_shouldLockIfUnifiedLoginLocked = flag(element);
        break;
    case Field::ForceObscure:
        m_forceObscure = flag(element);
        break;
    case Field::ForceLock:
        m_forceLock = flag(element);
        break;
    case Field::ObscureInput:
        m_inputRules.m_obscureInput = flag(element);
        break;
    case Field::ConvertToHyperlink:
        m_inputRules.m_convertToHyperlink = flag(element);
        break;
    case Field::FlipBoolValue:
        m_flipBoolValue = flag(element);
        break;
    default:
        break;
    }
}

void VQX3XSDConfigurationItem::readElements(VQX3XMLTextReader reader, VQX3SettingsLayoutReading& reading) {
    using namespace VQX3SettingsLayout;
    if (++reading.items > VQX3SettingsLayoutLimits::MaximumItemCount) {
        reading.refused = true;
        reading.refusal = QStringLiteral("more than %1 items").arg(VQX3SettingsLayoutLimits::MaximumItemCount);
        return;
    }
    const int itemDepth = depth(reader);
    QList<std::shared_ptr<VQX3XSDConfigurationItem>> subItems;
    QList<std::shared_ptr<VQX3XSDConfigurationSelectionItem>> selectionItems;

    ElementText element;
    bool more = advance(reader, reading);
    int type = 0;
    while (more && !reading.stopped && !reading.refused && depth(reader) > itemDepth &&
           (type = nodeType(reader)) != 0) {
        if (type == NodeElement || type == NodeText || type == NodeCData) {
            const std::optional<Field> found = type == NodeElement ? fieldNamed(localNameView(reader)) : std::nullopt;
            if (!found) {
                reading.stopped = true;
                break;
            }
            const Field field = *found;
            if (field == Field::SubItem || field == Field::SelectionItem) {
                if (++reading.depth > VQX3SettingsLayoutLimits::MaximumDepth) {
                    reading.refused = true;
                    reading.refusal = QStringLiteral("items nested deeper than %1 levels")
                                          .arg(VQX3SettingsLayoutLimits::MaximumDepth);
                    break;
                }
                if (field == Field::SubItem) {
                    subItems.append(initWithReader(reader, reading));
                } else {
                    selectionItems.append(VQX3XSDConfigurationSelectionItem::initWithReader(reader, reading));
                }
                --reading.depth;
                // The child stopped on the node that ended it; that node is examined next.
                continue;
            }
            if (!readElementText(reader, reading, &element)) {
                break;
            }
            if (!storeTextField(field, element)) {
                storeCodedField(field, element, reading);
            }
        }
        more = advance(reader, reading);
    }
    if (!subItems.isEmpty()) {
        m_subItems = subItems;
    }
    if (!selectionItems.isEmpty()) {
        m_selectionItems = selectionItems;
    }
}

void VQX3XSDConfigurationItem::setFilterRegularExpression(const QString& v) {
    m_inputRules.m_filterRegularExpression = v;
    m_textFieldFilterRegularExpression.reset();
}

QVariantMap VQX3XSDConfigurationItem::dictionary() const {
    using VQX3SettingsLayout::name;
    static const QStringList audioNames = audioDeviceNames();
    static const QStringList credentialNames = credentialsNames();
    QVariantMap map;
    putName(map, "itemType", name(itemTypeNames(), itemType()));
    putFlag(map, "forceObscure", m_forceObscure);
    putFlag(map, "forceLock", m_forceLock);
    putText(map, "titleKey", m_titleKey);
    putText(map, "buttonTitleKey", m_buttonTitleKey);
    putText(map, "labelAccessibilityDescription", m_labelAccessibilityDescription);
    putText(map, "controlAccessibilityDescription", m_controlAccessibilityDescription);
    putText(map, "buttonAccessibilityDescription", m_buttonAccessibilityDescription);
    putText(map, "vqxlConfigItemPath", m_vqxlConfigItemPath);
    putText(map, "localConfigItemPath", m_localConfigItemPath);
    if (!m_subItems.isEmpty()) {
        QVariantList list;
        for (const auto& sub : m_subItems) {
            list.append(sub->dictionary());
        }
        map.insert(QStringLiteral("subItems"), list);
    }
    putText(map, "filterRegularExpression", m_inputRules.m_filterRegularExpression);
    putFlag(map, "obscureInput", m_inputRules.m_obscureInput);
    putFlag(map, "convertToHyperlink", m_inputRules.m_convertToHyperlink);
    if (!m_selectionItems.isEmpty()) {
        QVariantList list;
        for (const auto& selection : m_selectionItems) {
            list.append(selection->dictionary());
        }
        map.insert(QStringLiteral("selectionItems"), list);
    }
    putNumber(map, "minValue", m_inputRules.m_minValue);
    putNumber(map, "maxValue", m_inputRules.m_maxValue);
    putName(map, "unitType", name(unitTypeNames(), m_inputRules.m_unitType));
    putName(map, "onClickActionType", name(clickActionNames(), m_onClickActionType));
    putFlag(map, "flipBoolValue", m_flipBoolValue);
    putName(map, "audioDeviceConfigurationType", name(audioNames, m_audioDeviceConfigurationType));
    putName(map, "credentialsType", name(credentialNames, static_cast<qint64>(m_credentials.m_credentialsType)));
    putText(map, "vqxlPasswordConfigItemPath", m_credentials.m_vqxlPasswordConfigItemPath);
    putText(map, "vqxlGlobalSsoConfigItemPath", m_credentials.m_vqxlGlobalSsoConfigItemPath);
    putText(map, "vqxlServiceSsoConfigItemPath", m_credentials.m_vqxlServiceSsoConfigItemPath);
    putText(map, "vqxlServiceConfigItemPath", m_credentials.m_vqxlServiceConfigItemPath);
    putText(map, "passwordLabelAccessibilityDescription", m_credentials.m_passwordLabelAccessibilityDescription);
    putText(map, "passwordControlAccessibilityDescription", m_credentials.m_passwordControlAccessibilityDescription);
    putText(map, "filename", m_filename);
    return map;
}
