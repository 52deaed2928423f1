#pragma once

#include "Sources/Configuration/VQX3XSDConfigurationItemParts.h"
#include "Sources/Configuration/VQX3XSDConfigurationNameTables.h"
#include "Sources/Support/VQX3CustomComboBoxDelegate.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

struct _xmlTextReader;
class QLineEdit;
class VQX3Config;
class VQX3SettingsBaseline;
class VQX3XSDConfigurationItem;
class VQX3XSDConfigurationSelectionItem;
class VQXLXSDConfigItem;
namespace VQX3SettingsLayout {
class ElementText;
// The fields an item element of a layout holds (VQX3XSDConfigurationItem.cpp).
enum class ItemField : int;
} // namespace VQX3SettingsLayout

using VQX3XMLTextReader = _xmlTextReader*;

// The settings window's page data source.
class VQX3XSDConfigurationItemDelegate {
public:
    virtual ~VQX3XSDConfigurationItemDelegate() = default;
    virtual void configurationItemDidUpdateCredentials(VQX3XSDConfigurationItem& item) = 0;
    virtual void configurationItemDidClickToggleButton(VQX3XSDConfigurationItem& item, QObject* control) = 0;
    virtual void didClickClearConfigurationButton(QObject* button) = 0;
    virtual void didClickCheckConfigurationUpdatesButton(QObject* button) = 0;
    virtual void didClickCheckApplicationUpdatesButton(QObject* button) = 0;
    virtual void didToggleSection() = 0;
    virtual void didClickLogoutButton(QObject* button) = 0;
    // Optional.
    virtual void didClickConnectButton(VQX3XSDConfigurationItem&) {}
};

// The settings window's device updater.
class VQX3XSDConfigurationItemDevicesDelegate {
public:
    virtual ~VQX3XSDConfigurationItemDevicesDelegate() = default;
    virtual void didChangeInputDevice(const QString& name) = 0;
    virtual void didChangeOutputDevice(const QString& name) = 0;
    virtual void didChangeRingingDevice(const QString& name) = 0;
    virtual void didSelectCameraDevice(const QString& name) = 0;
    virtual void didChangeInputVolume(float level) = 0;
    virtual void didChangeOutputVolume(float level) = 0;
    virtual void didChangeRingerVolume(float level) = 0;
    virtual void didToggleSpeakerMute() = 0;
};

// The settings window's category list.
class VQX3XSDConfigurationCategoryItemDelegate {
public:
    virtual ~VQX3XSDConfigurationCategoryItemDelegate() = default;
    virtual void configurationItemDidClickCheckForServiceButton(VQX3XSDConfigurationItem& item) = 0;
};

// Limits that keep a hostile layout from exhausting the program.
struct VQX3SettingsLayoutLimits {
    static constexpr int MaximumDepth = 32;
    static constexpr qsizetype MaximumTextLength = 64 * 1024;
    static constexpr qsizetype MaximumItemCount = 20000;
};

// What one pass over a layout has seen so far, shared by every item it reads.
struct VQX3SettingsLayoutReading {
    // Set at the first element outside the grammar: every enclosing item stops there.
    bool stopped = false;
    // Set when the document cannot be trusted (a parse error or a limit exceeded).
    bool refused = false;
    QString refusal;
    qsizetype items = 0;
    int depth = 0;
    // Whether the current locale writes its digits as ASCII does, asked once a reading.
    std::optional<bool> asciiDigits;
};

// One node of the settings tree, read from a settings layout and bound to a library
// item and/or a local preference. Every edit goes straight into the bound value.
class VQX3XSDConfigurationItem : public VQX3CustomComboBoxDelegate,
                                 public std::enable_shared_from_this<VQX3XSDConfigurationItem> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3XSDConfigurationItem");
    // A credentials row's two fields carry these identifiers; the item tells them apart by them.
    inline static const QString LoginTextFieldIdentifier = QStringLiteral("VQX3LoginTextFieldIdentifier");
    inline static const QString PasswordTextFieldIdentifier = QStringLiteral("VQX3PasswordTextFieldIdentifier");

    enum ItemType : qint64 {
        TypeUnknown = 0,
        TypeCategory = 1,
        TypeLabel = 2,
        TypeLicense = 3,
        TypeTextField = 4,
        TypeCheckBox = 5,
        TypePopUpButton = 6,
        TypePopUpRightButton = 7,
        TypeButton = 8,
        TypeCredentials = 9,
        TypeAudioDevice = 10,
        TypeVideoDevice = 11,
        TypeTelecommuterDevice = 12,
        TypeCertificate = 13,
        TypeClientIdentityCertificate = 14,
        TypeTextFieldWithButton = 15,
    };
    enum ClickAction : qint64 {
        ActionUnknown = 0,
        ActionToggleConfigsVisibility = 1,
        ActionLogout = 2,
        ActionResetConfiguration = 3,
        ActionCheckConfigurationUpdates = 4,
        ActionCheckApplicationUpdates = 5,
        ActionReportAProblem = 6,
        ActionConfigureWithWebAddress = 7,
        ActionConfigureWithEmail = 8,
        ActionShowTutorial = 9,
        ActionCheckForServices = 10,
        ActionContinueCheckForServices = 11,
    };
    enum UnitType : qint64 { UnitUnknown = 0, UnitEntries = 1, UnitSeconds = 2 };

    // The layout texts of the enumerations, by value.
    static const QStringList& itemTypeNames();
    static const QStringList& clickActionNames();
    static const QStringList& unitTypeNames();

    VQX3XSDConfigurationItem() = default;
    ~VQX3XSDConfigurationItem() override;

    // Reads the element the reader stands on (its start tag) with everything it holds;
    // leaves the reader on the node that ended the element.
    static std::shared_ptr<VQX3XSDConfigurationItem> initWithReader(VQX3XMLTextReader reader,
                                                                    VQX3SettingsLayoutReading& reading);
    void readAttributes(VQX3XMLTextReader) {}
    void readElements(VQX3XMLTextReader reader, VQX3SettingsLayoutReading& reading);

    QVariantMap dictionary() const;

    // --- Text editing: the item is the delegate of its cell's text field.
    void controlTextDidBeginEditing(const QString& text);
    // True when the text was accepted and written; otherwise the field must go back to
    // currentTextFieldStringValue() (the field overload does that and beeps).
    bool controlTextDidChange(const QString& text, const QString& fieldIdentifier = QString());
    // The same for a cell's field (its text and identifier); these two belong to the
    // settings' widgets and are defined there (ConfigurationUI's
    // VQX3XSDConfigurationItemFields.cpp), so only a library that shows settings calls them.
    void controlTextDidBeginEditing(QLineEdit* field);
    bool controlTextDidChange(QLineEdit* field);
    // The link field that shows this item's text as a link (cells of items with
    // convertToHyperlink); every accepted edit redraws it with the new text (its
    // setStringValue).
    QObject* hyperlinkTextField() const;
    void setHyperlinkTextField(QObject* field);
    bool isTextFieldStringValueValid(const QString& text);
    // Writes a text into a library item; false (nothing written) for a text the item's
    // kind cannot hold, such as letters for a number.
    bool updateVQXLConfig(const std::shared_ptr<VQXLXSDConfigItem>& config, const QString& text);
    const QString& currentTextFieldStringValue() const { return m_currentTextFieldStringValue; }

    // --- Controls whose target is the item.
    void itemSelected(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) override;
    std::optional<QString> selectedTitleForItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item,
                                                qint64 index) override;
    void checkBoxClicked(bool checked, QObject* control = nullptr);
    virtual void buttonClicked(QObject* sender);
    void audioSliderValueChanged(float value);
    void toggleDeviceMute();
    void cellDidAnswerCredentialChallenge() { m_credentials.m_credentialsChanged = false; }
    void cellDidClickConnectButton();

    // --- Properties
    virtual qint64 itemType() const { return m_itemType; }
    void setItemType(qint64 v) { m_itemType = v; }
    std::optional<bool> forceObscure() const { return m_forceObscure; }
    void setForceObscure(std::optional<bool> v) { m_forceObscure = v; }
    std::optional<bool> forceLock() const { return m_forceLock; }
    void setForceLock(std::optional<bool> v) { m_forceLock = v; }
    const QString& titleKey() const { return m_titleKey; }
    void setTitleKey(const QString& v) { m_titleKey = v; }
    const QString& labelAccessibilityDescription() const { return m_labelAccessibilityDescription; }
    const QString& controlAccessibilityDescription() const { return m_controlAccessibilityDescription; }
    const QString& vqxlConfigItemPath() const { return m_vqxlConfigItemPath; }
    void setVqxlConfigItemPath(const QString& v) { m_vqxlConfigItemPath = v; }
    const QString& localConfigItemPath() const { return m_localConfigItemPath; }
    void setLocalConfigItemPath(const QString& v) { m_localConfigItemPath = v; }
    QList<std::shared_ptr<VQX3XSDConfigurationItem>>& subItems() { return m_subItems; }
    const QList<std::shared_ptr<VQX3XSDConfigurationItem>>& subItems() const { return m_subItems; }
    void setSubItems(const QList<std::shared_ptr<VQX3XSDConfigurationItem>>& v) { m_subItems = v; }
    void setFilterRegularExpression(const QString& v);
    const QList<std::shared_ptr<VQX3XSDConfigurationSelectionItem>>& selectionItems() const { return m_selectionItems; }
    void setSelectionItems(const QList<std::shared_ptr<VQX3XSDConfigurationSelectionItem>>& v) { m_selectionItems = v; }
    QVariant previousSelectedValue() const { return m_previousSelectedValue; }
    void setPreviousSelectedValue(const QVariant& v) { m_previousSelectedValue = v; }
    qint64 onClickActionType() const { return m_onClickActionType; }
    void setOnClickActionType(qint64 v) { m_onClickActionType = v; }
    std::optional<bool> flipBoolValue() const { return m_flipBoolValue; }
    void setFlipBoolValue(std::optional<bool> v) { m_flipBoolValue = v; }
    qint64 audioDeviceConfigurationType() const { return m_audioDeviceConfigurationType; }
    void setAudioDeviceConfigurationType(qint64 v) { m_audioDeviceConfigurationType = v; }
    const QString& buttonAccessibilityDescription() const { return m_buttonAccessibilityDescription; }
    const QString& filename() const { return m_filename; }
    const QString& tooltip() const { return m_tooltip; }
    void setTooltip(const QString& v) { m_tooltip = v; }
    const QString& buttonTitleKey() const { return m_buttonTitleKey; }
    const std::shared_ptr<VQX3Config>& localConfig() const { return m_localConfig; }
    void setLocalConfig(const std::shared_ptr<VQX3Config>& v) { m_localConfig = v; }
    const std::shared_ptr<VQXLXSDConfigItem>& vqxlConfig() const { return m_vqxlConfig; }
    void setVqxlConfig(const std::shared_ptr<VQXLXSDConfigItem>& v) { m_vqxlConfig = v; }
    std::optional<QSslCertificate> certificateInfo() const { return m_certificateInfo; }
    void setCertificateInfo(const std::optional<QSslCertificate>& v) { m_certificateInfo = v; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& v) { m_title = v; }
    bool isSectionExpanded() const { return m_sectionExpanded; }
    void setSectionExpanded(bool v) { m_sectionExpanded = v; }

    // The values of the library items as they stood when the model was built; an
    // item's updated mark says whether it differs from them. Set by the binder.
    std::shared_ptr<VQX3SettingsBaseline> baseline() const { return m_baseline; }
    void setBaseline(const std::shared_ptr<VQX3SettingsBaseline>& v) { m_baseline = v; }

    // The sign-in a credentials row binds, who listens to the item, and what its text
    // accepts.
    VQX3XSDConfigurationCredentials& credentials() { return m_credentials; }
    const VQX3XSDConfigurationCredentials& credentials() const { return m_credentials; }
    VQX3XSDConfigurationItemListeners& listeners() { return m_listeners; }
    const VQX3XSDConfigurationItemListeners& listeners() const { return m_listeners; }
    VQX3XSDConfigurationInputRules& inputRules() { return m_inputRules; }
    const VQX3XSDConfigurationInputRules& inputRules() const { return m_inputRules; }

protected:
    // Writes value under the local key path; false when the key takes no such value.
    bool writeLocal(const QVariant& value);
    VQX3SettingsBaseline& baselineForWriting();

private:
    bool readTextElement(VQX3XMLTextReader reader, VQX3SettingsLayoutReading& reading, QString* text);
    // Stores what one element holds, by the field it names: the texts (false for a
    // field of another kind), or the kinds, numbers and flags.
    bool storeTextField(VQX3SettingsLayout::ItemField field, const VQX3SettingsLayout::ElementText& element);
    void storeCodedField(VQX3SettingsLayout::ItemField field, const VQX3SettingsLayout::ElementText& element,
                         VQX3SettingsLayoutReading& reading);

    qint64 m_itemType = TypeUnknown;
    std::optional<bool> m_forceObscure;
    std::optional<bool> m_forceLock;
    QString m_titleKey;
    QString m_labelAccessibilityDescription;
    QString m_controlAccessibilityDescription;
    QString m_vqxlConfigItemPath;
    QString m_localConfigItemPath;
    QList<std::shared_ptr<VQX3XSDConfigurationItem>> m_subItems;
    QPointer<QObject> m_hyperlinkTextField;
    QList<std::shared_ptr<VQX3XSDConfigurationSelectionItem>> m_selectionItems;
    QVariant m_previousSelectedValue;
    qint64 m_onClickActionType = ActionUnknown;
    std::optional<bool> m_flipBoolValue;
    qint64 m_audioDeviceConfigurationType = 0;
    QString m_buttonAccessibilityDescription;
    QString m_filename;
    QString m_tooltip;
    QString m_buttonTitleKey;
    std::shared_ptr<VQX3Config> m_localConfig;
    std::shared_ptr<VQXLXSDConfigItem> m_vqxlConfig;
    std::optional<QSslCertificate> m_certificateInfo;
    QString m_title;
    bool m_sectionExpanded = false;
    std::shared_ptr<VQX3SettingsBaseline> m_baseline;

    std::optional<QRegularExpression> m_textFieldFilterRegularExpression;
    QString m_currentTextFieldStringValue;
    VQX3XSDConfigurationCredentials m_credentials;
    VQX3XSDConfigurationItemListeners m_listeners;
    VQX3XSDConfigurationInputRules m_inputRules;
};
