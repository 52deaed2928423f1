#pragma once

#include "VQX3ConferenceAddParticipantWindow.h"

#include <functional>
#include <memory>

class QListWidget;
class VQX3AddParticipantWindowDataProvider;
class VQX3AddParticipantWindowDataProviderDelegate;

inline const QString VQX3AutomationAddYQParticipantWindowIdentifier =
    QStringLiteral("VQX3AutomationAddYQParticipantWindowIdentifier");
inline const QString VQX3AutomationAddYQParticipantContactListIdentifier =
    QStringLiteral("VQX3AutomationAddYQParticipantContactListIdentifier");

// The add-someone window of a call on a server that makes conferences by merging
// calls: the user types a number or picks a contact from the list or the search, and
// the chosen number goes to the finish block, which starts the consultation call.
// Closing it without a number hands the block an empty, cancelled answer. Its recent
// numbers are the ad-hoc conferences' own list.
class VQX3AddYQParticipantWindow : public VQX3ConferenceAddParticipantWindow {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3AddYQParticipantWindow");
    using FinishBlock = std::function<void(const QString& number, bool cancelled)>;

    // The recent numbers and the contacts searched are the session's (non-null).
    explicit VQX3AddYQParticipantWindow(std::shared_ptr<VQX3MainWindowSession> session, QWidget* parent = nullptr);
    ~VQX3AddYQParticipantWindow() override;

    // A new block answers the one still waiting as cancelled.
    void setFinishBlock(FinishBlock block);
    void setWindowFrameWithRect(const QRect& rect) override;
    QStringList lastDialoutNumbers() const override;
    void addNumberToLastDialoutNumbersArray(const QString& number) override;
    void addDialOutNumberToConference() override;
    void editableComboBoxViewControllerDidChangeText(VQX3EditableComboBoxViewController*) override;
    void editableComboBoxViewControllerDidFinishEditing(VQX3EditableComboBoxViewController*) override;
    void addParticipantWindowDataProviderDidSelectNumber(const QString& number);

    VQX3AddParticipantWindowDataProvider* dataProvider() const { return m_dataProvider.get(); }
    QListWidget* contactListTableView() const { return m_table; }
    QString selectedContactNumber() const { return m_selectedContactNumber; }

protected:
    static Look addSomeoneLook();
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void windowWillClose() override;

private:
    static bool isAddKey(const QKeyEvent& event);
    void addKeyPressed();
    void finish(const QString& number, bool cancelled);
    FinishBlock m_finishBlock;
    QListWidget* m_table = nullptr;
    std::shared_ptr<VQX3AddParticipantWindowDataProviderDelegate> m_providerDelegate;
    std::shared_ptr<VQX3AddParticipantWindowDataProvider> m_dataProvider;
    QString m_selectedContactNumber;
};
