#pragma once

#include "Platform/Foundation/Notifications.h"
#include "Sources/Configuration/VQX3ConfigSubitemsProvider.h"
#include "Sources/Configuration/VQX3ConfigurationItemTelecommuter.h"
#include "Sources/Support/VQX3EditLabelDelegate.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class VQX3CallsSession;

// One saved other phone: its label key ("Home", "Mobile", "Other" or a custom text) and
// its number as typed (null for a row added and not filled in).
struct VQX3OtherPhone {
    QString label;
    QString phone;
    bool operator==(const VQX3OtherPhone&) const = default;
    QString description() const;
};

// The user's list of other phones: a working list loaded from the user defaults of the
// current user and written back on save, and one settings entry per phone (the "Other
// Phones" rows and the calling-mode menu), each of which edits the working list through
// this provider. A custom label for an entry is asked for in the edit-label sheet, with
// the provider as the sheet's item. The user's session makes it at the first ask
// (VQX3CallsSession::otherPhonesProvider()); the session it reads the active number
// from is let go when that session ends. Main thread only.
class VQX3OtherPhonesProvider : public VQX3ConfigSubitemsProvider,
                                public VQX3ConfigurationItemTelecommuterDelegate,
                                public VQX3EditLabelDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3OtherPhonesProvider");
    // The key under which the local preferences hold the provider.
    inline static const QString ConfigKey = QStringLiteral("otherPhonesProviderConfig");
    inline static const QString DefaultLabel = QStringLiteral("Other");
    static constexpr int CustomLabelLimit = 255;

    // A provider over the session's connection, following the sign-ins and the other
    // phone's changes, with the current user's list loaded.
    static std::shared_ptr<VQX3OtherPhonesProvider> make(VQX3CallsSession& session);
    explicit VQX3OtherPhonesProvider(VQX3CallsSession* session);
    // The session is gone: no number is active from now on.
    void sessionEnded() { m_session = nullptr; }

    QList<VQX3OtherPhone>& workingList() { return m_workingList; }
    const QList<VQX3OtherPhone>& workingList() const { return m_workingList; }
    // Reads the current user's list, then the label choices.
    void loadSharedInstances();
    void loadSharedLabels();
    // The label choices as shown, in the order of the label list, without duplicates.
    QStringList otherPhonesLabels() const;
    QStringList& labelList() { return m_labelList; }
    // Drops rows without a number and stores the list for the current user. Without a
    // current user nothing can be stored: the edits stay in the working list, the user
    // is told, and false is returned.
    bool saveCurrentPhones();

    // Whether the session's user may be offered other phones: signed in with a user
    // name, SIP on, the provisioned preference not off and not on the Mirrowel call
    // server.
    static bool allowOtherPhones(VQX3CallsSession& session);
    void reloadCurrentPhones();
    void setupOtherPhones();
    void refreshActivatedPhone();
    void setupBottomLine();
    void markPhoneAsInvalid(const QString& phone);
    // The number the call server refused last; its entries show as invalid.
    QString lastInvalidPhone() const { return m_lastInvalidPhone; }
    QList<std::shared_ptr<VQX3ConfigurationItemTelecommuter>> menuItems() const { return m_menuItems; }
    std::shared_ptr<VQX3ConfigurationItemTelecommuter> firstActivatedMenuItem() const;
    // The saved entry that stands for the number when it is the active one: the first
    // unedited entry with that number; nullptr for none.
    std::shared_ptr<VQX3ConfigurationItemTelecommuter> entryForActiveNumber(const QString& number) const;
    // What the calling-mode picker says while an other phone is in use; a null text
    // when none is.
    QString tooltipForPlaceAndReceiveCalls() const;
    QString tooltipForActiveCalls() const;
    // What answering a call does while an other phone is in use (an ignored call, state
    // 11, is sent to that phone); a null text when none is.
    QString tooltipForAnswerWithCallState(int callState) const;
    QString tooltipForAnswer() const { return tooltipForAnswerWithCallState(1); }
    // Why mute is off while an other phone is in use; a null text when none is.
    QString tooltipForMute() const;

    QString addItemButtonTitle() const override;
    void addNewItem() override;
    void saveSubitems() override { saveCurrentPhones(); }

    void didChangePhoneForTCItem(VQX3ConfigurationItemTelecommuter& item, const QString& phone) override;
    void didChangeLabelForTCItem(VQX3ConfigurationItemTelecommuter& item, const QString& label,
                                 qint64 labelIndex) override;
    // Keeps the entry and opens the edit-label sheet over the active window.
    void addCustomLabelForTCItem(VQX3ConfigurationItemTelecommuter& item) override;
    void removeTCItem(VQX3ConfigurationItemTelecommuter& item) override;

    // The edit-label sheet's questions: an empty label of at most 255 units, no number.
    QString title() const override { return QString(""); }
    QString titleForEditSheet() const override;
    QString subtitle() const override { return {}; }
    bool isSubtitleEditable() const override { return false; }
    std::optional<int> titleCharactersLimit() const override { return CustomLabelLimit; }
    // The label editor's answer for the entry that asked for a custom label.
    void updateFeatureItemWithTitle(const QString& title, const QString& subtitle) override;
    // Closing the sheet changes nothing here.
    void closeSheet() {}
    std::shared_ptr<VQX3ConfigurationItemTelecommuter> itemToAddLabel() const { return m_itemToAddLabel.lock(); }
    qint64 addNewLabel(const QString& label);

private:
    QString activeOtherPhoneNumber() const;
    std::shared_ptr<VQX3ConfigurationItemTelecommuter> itemWithPhone(const VQX3OtherPhone& phone,
                                                                     const QStringList& labels);
    // The entry's place in the working list, -1 when it is not there.
    qsizetype indexOfItem(const VQX3ConfigurationItemTelecommuter& item) const;
    void tellUpdated();
    void showReminder();

    VQX3CallsSession* m_session;
    QList<VQX3OtherPhone> m_workingList;
    // Custom labels added while the program runs stay offered.
    QStringList m_labelList;
    QList<std::shared_ptr<VQX3ConfigurationItemTelecommuter>> m_menuItems;
    std::weak_ptr<VQX3ConfigurationItemTelecommuter> m_itemToAddLabel;
    QString m_lastInvalidPhone;
    std::vector<ObserverToken> m_observers;
};
