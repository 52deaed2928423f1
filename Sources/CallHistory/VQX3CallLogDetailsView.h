#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class VQX3CustomComboBox;
class VQX3RoundImageView;
class VQX3ScrollView;

inline const QString VQX3AutomationCallLogDetailsViewIdentifier =
    QStringLiteral("VQX3AutomationCallLogDetailsViewIdentifier");
inline const QString VQX3AutomationCallLogDetailsScrollViewIdentifier =
    QStringLiteral("VQX3AutomationCallLogDetailsScrollViewIdentifier");
inline const QString VQX3AutomationCallLogDetailsDocumentViewIdentifier =
    QStringLiteral("VQX3AutomationCallLogDetailsDocumentViewIdentifier");
inline const QString VQX3AutomationCallLogsAvatarIdentifier = QStringLiteral("VQX3AutomationCallLogsAvatarIdentifier");
inline const QString VQX3AutomationCallLogsPresenceIdentifier =
    QStringLiteral("VQX3AutomationCallLogsPresenceIdentifier");
inline const QString VQX3AutomationCallLogsBridgedLineOwnerLabelIdentifier =
    QStringLiteral("VQX3AutomationCallLogsBridgedLineOwnerLabelIdentifier");
inline const QString VQX3AutomationCallLogDetailsEndpointSectionViewIdentifier =
    QStringLiteral("VQX3AutomationCallLogDetailsEndpointSectionViewIdentifier");
inline const QString VQX3AutomationCallLogsAddToGroupComboBoxIdentifier =
    QStringLiteral("VQX3AutomationCallLogsAddToGroupComboBoxIdentifier");
inline const QString VQX3AutomationCallLogsOriginAddressLabelIdentifier =
    QStringLiteral("VQX3AutomationCallLogsOriginAddressLabelIdentifier");
inline const QString VQX3AutomationCallLogsOriginAddressTypeLabelIdentifier =
    QStringLiteral("VQX3AutomationCallLogsOriginAddressTypeLabelIdentifier");
inline const QString VQX3AutomationCallLogsCreateNewContactButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsCreateNewContactButtonIdentifier");
inline const QString VQX3AutomationCallLogsAddToGroupButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsAddToGroupButtonIdentifier");
inline const QString VQX3AutomationCallLogsRemoteAddressLabelIdentifier =
    QStringLiteral("VQX3AutomationCallLogsRemoteAddressLabelIdentifier");
inline const QString VQX3AutomationCallLogsRemoveCallHistoryButtonIdentifier =
    QStringLiteral("VQX3AutomationCallLogsRemoveCallHistoryButtonIdentifier");

// What the details view asks of its owner, the details screen.
class VQX3CallLogDetailsViewDelegate {
public:
    virtual ~VQX3CallLogDetailsViewDelegate() = default;
    virtual void didClickRemoveCallLog() = 0;
    virtual void didClickCreateNewContact() = 0;
    virtual void didClickAddToGroup() = 0;
    // The table of the entry's grouped calls; the view places it.
    virtual QWidget* logsView() = 0;
    virtual bool removeCallLogsAllowed() = 0;
    virtual bool createNewContactAllowed() = 0;
};

// The whole call details screen in one scroll area: the remote party at the top
// (avatar with presence, name, number, the number's type), the bridged-line strip, the
// grouped calls, the address sections and the three actions. Light-grey shows through
// the 1-point gaps between the parts as separators. The owner sets the texts and the
// heights; the view only lays them out and hands the button clicks over.
class VQX3CallLogDetailsView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3CallLogDetailsView");
    static constexpr int RowHeight = 38;
    static constexpr int ButtonHeight = 38;
    static constexpr int BridgedLineHeight = 24;

    // The delegate is the owner of the view and outlives it.
    explicit VQX3CallLogDetailsView(VQX3CallLogDetailsViewDelegate* delegate, QWidget* parent = nullptr);
    ~VQX3CallLogDetailsView() override;

    // The height of the top view: 38 for the name alone, 12 more for each of the
    // number and type lines that has text.
    static int topContactViewHeight(bool hasNumber, bool hasType);
    // The layout metrics in points, by name.
    static int metric(const QString& name);

    void updateCallTableViewHeightWithRowCount(qsizetype rowCount);
    // Fits the top view to the lines that have text; the name alone is centred.
    void updateTopContanctViewLayout();
    // Shows or collapses the bridged-line strip.
    void setBridgedLineVisible(bool visible);
    // Shows (38 points and its 1-point border) or collapses the "Add to Group" button.
    void setAddToGroupButtonVisible(bool visible);

    VQX3ScrollView* scrollView() const { return m_scrollView; }
    QWidget* scrollDocumentView() const { return m_scrollDocumentView; }
    QWidget* topContactView() const { return m_topContactView; }
    QWidget* bridgedLineView() const { return m_bridgedLineView; }
    QWidget* endpointSectionView() const { return m_endpointSectionView; }
    QWidget* bottomButtonView() const { return m_bottomButtonView; }
    QWidget* logsView() const { return m_logsView; }
    VQX3RoundImageView* avatarImage() const { return m_avatarImage; }
    VQX3RoundImageView* presenceImage() const { return m_presenceImage; }
    QLabel* callLogRemoteAddress() const { return m_callLogRemoteAddress; }
    QLabel* callLogOriginAddress() const { return m_callLogOriginAddress; }
    QLabel* callLogOriginAddressType() const { return m_callLogOriginAddressType; }
    QLabel* bridgedLineOwner() const { return m_bridgedLineOwner; }
    QLabel* bridgedLineImage() const { return m_bridgedLineImage; }
    QPushButton* createNewContactButton() const { return m_createNewContactButton; }
    QPushButton* addToGroupButton() const { return m_addToGroupButton; }
    QPushButton* removeCallHistoryButton() const { return m_removeCallHistoryButton; }
    QWidget* createContactBottomBorderView() const { return m_createContactBottomBorderView; }
    QWidget* addToGroupBottomBorderView() const { return m_addToGroupBottomBorderView; }
    VQX3CustomComboBox* addToGroupComboBox() const { return m_addToGroupComboBox; }
    QWidget* viewNamed(const QString& name) const { return m_viewDictionary.value(name); }

private:
    void createViews();
    void setupScrollView();
    void setupTopView();
    void setupTableView();
    void setupBridgedLineView();
    void setupEndpointSectionView();
    void setupBottomButtonView();
    void setupVerticalConstraint();
    void prepareActions();
    QLabel* makeTopLine(const QString& automationId);
    QPushButton* makeActionButton(const QString& title, const QString& colourKey, const QString& automationId);

    VQX3CallLogDetailsViewDelegate* m_delegate = nullptr;
    VQX3ScrollView* m_scrollView = nullptr;
    QWidget* m_scrollDocumentView = nullptr;
    QWidget* m_topContactView = nullptr;
    QWidget* m_topContanctViewCallLogDetails = nullptr;
    QWidget* m_bridgedLineView = nullptr;
    QWidget* m_logsView = nullptr;
    QWidget* m_endpointSectionView = nullptr;
    QWidget* m_bottomButtonView = nullptr;
    QWidget* m_createContactBottomBorderView = nullptr;
    QWidget* m_addToGroupBottomBorderView = nullptr;
    VQX3RoundImageView* m_avatarImage = nullptr;
    VQX3RoundImageView* m_presenceImage = nullptr;
    QLabel* m_callLogRemoteAddress = nullptr;
    QLabel* m_callLogOriginAddress = nullptr;
    QLabel* m_callLogOriginAddressType = nullptr;
    QLabel* m_bridgedLineOwner = nullptr;
    QLabel* m_bridgedLineImage = nullptr;
    QPushButton* m_createNewContactButton = nullptr;
    QPushButton* m_addToGroupButton = nullptr;
    QPushButton* m_removeCallHistoryButton = nullptr;
    VQX3CustomComboBox* m_addToGroupComboBox = nullptr;
    QHash<QString, QWidget*> m_viewDictionary;
};
