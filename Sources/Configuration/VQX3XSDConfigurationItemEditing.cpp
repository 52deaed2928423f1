// The edits a settings item makes: text fields, pop-ups, check boxes, buttons, device
// sliders and the credentials cell. Every change goes straight into the bound value.

#include "VQX3XSDConfigurationItem.h"

#include "VQX3Config.h"
#include "VQX3ConfigKeyValueCoding.h"
#include "VQX3ConfigurationUtils.h"
#include "VQX3SettingsBaseline.h"
#include "VQX3XSDConfigurationNameTables.h"

#include "Platform/KXU/VQX3Log.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemBool.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemDialPlanLengthList.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemInt.h"
#include "Platform/VQXLibrary/VQXLXSDConfigItemString.h"
#include "Platform/VQXLibrary/VQXLXSDSipControllerList.h"

#include <QMetaObject>
#include <QUrl>

namespace {

// Gate for what a pop-up may write: itemSelected drops a choice whose type is not listed here,
// such as a list, a map or an invalid variant.
bool isNumberOrText(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::QString:
        return true;
    default:
        return false;
    }
}

// A whole decimal integer; nullopt for anything else (letters, a fraction, nothing).
std::optional<qint64> integerFromText(const QString& text) {
    // A number beyond the 64-bit range also clears ok, so it comes back as nullopt instead of a
    // wrapped value. " 42 " gives 42, "4.5" gives nullopt.
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

// Creates the baseline on the first library write and keeps it, so later edits of this item are
// noted in the same object. The reference stays valid only as long as m_baseline holds that
// object.
VQX3SettingsBaseline& VQX3XSDConfigurationItem::baselineForWriting() {
    if (!m_baseline) {
        m_baseline = std::make_shared<VQX3SettingsBaseline>();
    }
    return *m_baseline;
}

// Returns false without a local configuration; otherwise the result is that of the key-value
// write, which controlTextDidChange uses to refuse the text.
bool VQX3XSDConfigurationItem::writeLocal(const QVariant& value) {
    if (!m_localConfig) {
        return false;
    }
    return VQX3ConfigKeyValueCoding::setValueForKey(*m_localConfig, m_localConfigItemPath, value);
}

// --- Text fields

void VQX3XSDConfigurationItem::controlTextDidBeginEditing(const QString& text) { m_currentTextFieldStringValue = text; }

QObject* VQX3XSDConfigurationItem::hyperlinkTextField() const { return m_hyperlinkTextField; }

void VQX3XSDConfigurationItem::setHyperlinkTextField(QObject* field) { m_hyperlinkTextField = field; }

// Checks the text, writes it, and only then remembers it, redraws the link and tells the delegate.
// On a false return m_currentTextFieldStringValue still holds the last accepted text.
bool VQX3XSDConfigurationItem::controlTextDidChange(const QString& text, const QString& fieldIdentifier) {
    if (!isTextFieldStringValueValid(text)) {
        return false;
    }
    bool written = true;
    // A local configuration takes precedence: when one is bound, the library items are not
    // touched.
    if (m_localConfig) {
        written = writeLocal(text);
    } else {
        // A credentials row has two fields sharing this handler. The identifier sends the password
        // to its own item; text from another field goes to m_vqxlConfig.
        const bool password = fieldIdentifier == PasswordTextFieldIdentifier && itemType() == TypeCredentials;
        written = updateVQXLConfig(password ? m_credentials.m_vqxlPasswordConfig : m_vqxlConfig, text);
    }
    if (!written) {
        return false;
    }
    m_currentTextFieldStringValue = text;
    if (m_hyperlinkTextField) {
        // Redraws the link with the accepted text (a text that is no address keeps the old link).
        QMetaObject::invokeMethod(m_hyperlinkTextField, "setStringValue", Qt::DirectConnection, Q_ARG(QString, text));
    }
    if (itemType() == TypeCredentials) {
        // Set before the delegate is called, so credentialsChanged() already reads true inside the
        // callback.
        m_credentials.m_credentialsChanged = true;
        if (auto d = listeners().delegate()) {
            d->configurationItemDidUpdateCredentials(*this);
        }
    }
    return true;
}

// Runs two independent checks, the filter and the link form. An empty text passes both, so a field
// can be cleared, unless the filter itself does not compile.
bool VQX3XSDConfigurationItem::isTextFieldStringValueValid(const QString& text) {
    if (!m_inputRules.m_filterRegularExpression.isEmpty()) {
        // The expression is compiled once and reused for later keystrokes. One that does not
        // compile is not kept, so each call tries again, logs again and refuses the text.
        if (!m_textFieldFilterRegularExpression) {
            QRegularExpression compiled(m_inputRules.m_filterRegularExpression,
                                        QRegularExpression::CaseInsensitiveOption);
            if (!compiled.isValid()) {
                VQX3Log::error("[%@] Could not create regular expression with string: %@", ClassName,
                               m_inputRules.m_filterRegularExpression);
                return false;
            }
            m_textFieldFilterRegularExpression = compiled;
        }
        if (!text.isEmpty()) {
            const QRegularExpressionMatch match = m_textFieldFilterRegularExpression->match(text);
            // The match must start at 0 and span the whole text, as the expression need not be
            // anchored. With the filter [0-9]+, "50a" matches 2 of 3 characters and is refused.
            if (!match.hasMatch() || match.capturedStart() != 0 || match.capturedLength() != text.size()) {
                return false;
            }
        }
    }
    // An unset m_convertToHyperlink counts as false, so only rows that ask for a link have their
    // text parsed as a strict URL.
    if (m_inputRules.m_convertToHyperlink.value_or(false) && !text.isEmpty()) {
        if (!QUrl(text, QUrl::StrictMode).isValid()) {
            return false;
        }
    }
    return true;
}

// Converts the text to what the item's kind stores. False means the text was refused; a missing
// item returns true, so the caller still treats the text as accepted.
bool VQX3XSDConfigurationItem::updateVQXLConfig(const std::shared_ptr<VQXLXSDConfigItem>& config, const QString& text) {
    if (!config) {
        return true;
    }
    VQX3SettingsBaseline& baseline = baselineForWriting();
    // The item is noted before its value changes and marked updated afterwards; a new branch must
    // write between these two calls.
    baseline.note(config);
    const QString kind = config->className();
    if (kind == VQXLXSDConfigItemString::ClassName) {
        config->setValue(text);
    } else if (kind == VQXLXSDConfigItemInt::ClassName) {
        // An emptied field is left for the next keystroke; it is not a zero.
        if (!text.isEmpty()) {
            const auto number = integerFromText(text);
            // Both a text that is no integer and a number the item itself turns down refuse the
            // edit.
            if (!number || !config->setValue(*number)) {
                return false;
            }
        }
    } else if (auto list = std::dynamic_pointer_cast<VQXLXSDSipControllerList>(config)) {
        // This is a working copy: a change to it reaches the item only through setValues. Only the
        // first server is edited, and the others are written back as they were.
        auto servers = list->values();
        // The same list serves address rows and port rows; a row with a filter expression is taken
        // to be the port row.
        const bool port = !m_inputRules.m_filterRegularExpression.isEmpty();
        if (servers.isEmpty() && !port && !text.trimmed().isEmpty()) {
            // An account found through its domain has no server yet: the address typed
            // is its first one, not lost.
            VQXLXSDSipController first;
            first.hostname = text.trimmed();
            list->setValues({first});
        } else if (servers.isEmpty()) {
            VQX3Log::error("[%@] There are not SIP server configuration items in array!", ClassName);
        } else if (port) {
            // An emptied port field keeps the stored port, as with the integer items above.
            if (!text.isEmpty()) {
                const auto port = integerFromText(text);
                // The range check comes before the narrowing to int: "5061" is stored, "70000" and
                // "-1" are refused.
                if (!port || *port < 0 || *port > 65535) {
                    return false;
                }
                servers.first().port = int(*port);
                list->setValues(servers);
            }
        } else {
            servers.first().hostname = text;
            list->setValues(servers);
        }
    } else if (auto lengths = std::dynamic_pointer_cast<VQXLXSDConfigItemDialPlanLengthList>(config)) {
        // The pieces are collected first and stored only once all of them parse, so a bad one
        // leaves the list as it was. "3, 4,11" gives 3, 4 and 11; "3," is refused for its empty
        // last piece. An empty text clears the list.
        QList<qint32> values;
        if (!text.isEmpty()) {
            for (const QString& piece : text.split(QLatin1Char(','))) {
                bool ok = false;
                const qint32 value = piece.trimmed().toInt(&ok);
                if (!ok) {
                    return false;
                }
                values.append(value);
            }
        }
        lengths->setValues(values);
    }
    baseline.markUpdated(config);
    return true;
}

// --- Pop-ups

void VQX3XSDConfigurationItem::itemSelected(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item) {
    if (!item) {
        return;
    }
    // The represented object is the value to store; a choice without one stands for its own title.
    QVariant chosen = item->representedObject();
    if (!chosen.isValid() || chosen.isNull()) {
        chosen = item->titleValue();
    }
    if (!isNumberOrText(chosen)) {
        return;
    }
    // The value is written before the device listener hears of it, so the listener finds the new
    // choice in place. The return below keeps local rows away from the library item.
    if (m_localConfig) {
        writeLocal(chosen);
        const QString name = chosen.toString();
        auto devices = listeners().devicesDelegate();
        if (devices && itemType() == TypeAudioDevice) {
            switch (m_audioDeviceConfigurationType) {
            case qint64(VQX3AudioDeviceType::InputDevice):
                devices->didChangeInputDevice(name);
                break;
            case qint64(VQX3AudioDeviceType::OutputDevice):
                devices->didChangeOutputDevice(name);
                break;
            case qint64(VQX3AudioDeviceType::RingingDevice):
                devices->didChangeRingingDevice(name);
                break;
            // A notification device, or an unknown type, is stored without a call to the listener.
            default:
                break;
            }
        } else if (devices && itemType() == TypeVideoDevice) {
            devices->didSelectCameraDevice(name);
        }
        return;
    }
    if (!m_vqxlConfig) {
        return;
    }
    VQX3SettingsBaseline& baseline = baselineForWriting();
    baseline.note(m_vqxlConfig);
    const QString kind = m_vqxlConfig->className();
    // These kinds take their value through setConfigItem as an integer, so a chosen text "2"
    // reaches them as the number 2. Other kinds get the chosen value with its type unchanged.
    const bool converts = kind == VQXLXSDConfigItemInt::ClassName || kind == VQXLXSDConfigItemBool::ClassName ||
                          kind == VQXLXSDSipControllerList::ClassName ||
                          VQX3ConfigurationUtils::isEnumerationItem(*m_vqxlConfig);
    bool isNumber = false;
    const qint64 number = chosen.toLongLong(&isNumber);
    if (converts && isNumber) {
        VQX3ConfigurationUtils::setConfigItem(m_vqxlConfig, number);
    } else if (!converts) {
        m_vqxlConfig->setValue(chosen);
    }
    baseline.markUpdated(m_vqxlConfig);
}

std::optional<QString>
VQX3XSDConfigurationItem::selectedTitleForItem(const std::shared_ptr<VQX3CustomComboBoxMenuItem>& item, qint64) {
    // Gives a title only for right-button pop-ups. The test is for a null title, so an empty but
    // non-null one is still returned.
    if (itemType() != TypePopUpRightButton || !item || item->titleValue().isNull()) {
        return std::nullopt;
    }
    return item->titleValue();
}

// --- Check boxes and buttons

void VQX3XSDConfigurationItem::checkBoxClicked(bool checked, QObject* control) {
    // For a row worded the opposite way to its setting, the stored value is the reverse of the
    // tick: with m_flipBoolValue set, a ticked box gives false. Everything below uses v, not
    // checked.
    const bool v = m_flipBoolValue ? !checked : checked;
    if (m_localConfig) {
        writeLocal(v);
    } else if (m_vqxlConfig) {
        VQX3SettingsBaseline& baseline = baselineForWriting();
        baseline.note(m_vqxlConfig);
        if (auto list = std::dynamic_pointer_cast<VQXLXSDSipControllerList>(m_vqxlConfig)) {
            auto servers = list->values();
            if (servers.isEmpty()) {
                VQX3Log::error("[%@] There are no SIP server configuration items in array!", ClassName);
            } else {
                // On a server list the box stands for the transport of the first server: true is
                // TLS, false is TCP.
                servers.first().transportType =
                    v ? VQXLXSDSipController::TransportTypeTls : VQXLXSDSipController::TransportTypeTcp;
                list->setValues(servers);
            }
        } else if (m_vqxlConfig->className() == VQXLXSDConfigItemBool::ClassName) {
            m_vqxlConfig->setValue(v);
        } else if (m_vqxlConfig->className() == VQXLXSDConfigItemInt::ClassName) {
            m_vqxlConfig->setValue(qint64(v ? 1 : 0));
        }
        baseline.markUpdated(m_vqxlConfig);
    }
    // The listeners are called after the write, so they can read the new value.
    auto d = listeners().delegate();
    if (m_onClickActionType == ActionToggleConfigsVisibility) {
        // The section follows the box's value instead of flipping, so repeating the same state
        // does not close it again.
        m_sectionExpanded = v;
        if (d) {
            d->didToggleSection();
        }
    }
    if (d) {
        d->configurationItemDidClickToggleButton(*this, control);
    }
}

void VQX3XSDConfigurationItem::buttonClicked(QObject* sender) {
    // A sender of another class, or none, is logged and becomes null; the action still runs, with
    // null handed on as the button. Subclasses of VQX3HoverButton are accepted.
    QObject* button = sender && sender->inherits("VQX3HoverButton") ? sender : nullptr;
    if (!button) {
        VQX3Log::error("[%@] Invalid button type: '%@' expected: '%@'!", ClassName,
                       sender ? QString::fromLatin1(sender->metaObject()->className()) : QStringLiteral("nil"),
                       QStringLiteral("VQX3HoverButton"));
    }
    auto d = listeners().delegate();
    switch (m_onClickActionType) {
    case ActionToggleConfigsVisibility:
        // A button carries no state of its own, so each click reverses the section, unlike the
        // check box.
        m_sectionExpanded = !m_sectionExpanded;
        if (d) {
            d->didToggleSection();
        }
        break;
    case ActionLogout:
        if (d) {
            d->didClickLogoutButton(button);
        }
        break;
    case ActionResetConfiguration:
        if (d) {
            d->didClickClearConfigurationButton(button);
        }
        break;
    case ActionCheckConfigurationUpdates:
        if (d) {
            d->didClickCheckConfigurationUpdatesButton(button);
        }
        break;
    case ActionCheckApplicationUpdates:
        if (d) {
            d->didClickCheckApplicationUpdatesButton(button);
        }
        break;
    case ActionCheckForServices:
        // This action goes to the category listener, not to the settings screen's delegate that
        // the others use.
        if (auto category = listeners().categoryItemDelegate()) {
            category->configurationItemDidClickCheckForServiceButton(*this);
        }
        break;
    default:
        break;
    }
}

// --- Devices and credentials

void VQX3XSDConfigurationItem::audioSliderValueChanged(float value) {
    // The lock is taken once and held for the call, since the listeners are stored weakly and may
    // be gone.
    auto devices = listeners().devicesDelegate();
    switch (m_audioDeviceConfigurationType) {
    case qint64(VQX3AudioDeviceType::InputDevice):
        if (devices) {
            devices->didChangeInputVolume(value);
        }
        break;
    case qint64(VQX3AudioDeviceType::OutputDevice):
        if (devices) {
            devices->didChangeOutputVolume(value);
        }
        break;
    case qint64(VQX3AudioDeviceType::RingingDevice):
        if (devices) {
            devices->didChangeRingerVolume(value);
        }
        break;
    case qint64(VQX3AudioDeviceType::NotificationDevice):
        // The notification level has no device listener; it goes into the local configuration's
        // devices as a temporary level.
        if (m_localConfig) {
            m_localConfig->devices().setSettingsScreenTemporaryNotificationSoundLevel(double(value));
        }
        break;
    default:
        break;
    }
}

// Only the output device row has a mute here; for other types the call does nothing.
void VQX3XSDConfigurationItem::toggleDeviceMute() {
    if (m_audioDeviceConfigurationType == qint64(VQX3AudioDeviceType::OutputDevice)) {
        if (auto devices = listeners().devicesDelegate()) {
            devices->didToggleSpeakerMute();
        }
    }
}

// Passes the click on with the item itself, so the delegate can tell which row asked to connect.
void VQX3XSDConfigurationItem::cellDidClickConnectButton() {
    if (auto d = listeners().delegate()) {
        d->didClickConnectButton(*this);
    }
}
