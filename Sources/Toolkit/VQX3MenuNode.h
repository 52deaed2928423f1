#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class VQX3MenuItemView;

// What a menu node needs of the call it belongs to: whether the conference recording
// can be paused or resumed, and whether it is paused. The call menus give the node an
// adapter over their call, which holds the call weakly.
class VQX3MenuNodeRecordingState {
public:
    virtual ~VQX3MenuNodeRecordingState() = default;
    virtual bool pauseRecordingCapabilityAllowed() const = 0;
    virtual bool resumeRecordingCapabilityAllowed() const = 0;
    virtual bool isConferenceRecordingPaused() const = 0;
};

// One entry of a context menu; a root node's children are the first-level rows, and a
// child with children of its own opens a submenu. The row view that shows a node is
// recorded weakly in holderView; the node keeps neither its view nor its call alive
// (it holds its call's recording state, which refers to the call weakly).
class VQX3MenuNode : public std::enable_shared_from_this<VQX3MenuNode> {
public:
    inline static const QString ClassName = QStringLiteral("VQX3MenuNode");
    inline static const QString RecordingFeatureIdentifier = QStringLiteral("VQX3RecordingFeatureIdentifier");

    using ClickHandler = std::function<void(const std::shared_ptr<VQX3MenuNode>&)>;
    using MessageBlock = std::function<QString()>;
    using ConditionBlock = std::function<bool()>;

    // The initialisers' parameters in one place; every field has the default that the
    // shorter forms give (type 0, enabled, feature off, no separator).
    struct Values {
        QString title;
        QString description;
        QString identifier;
        QString automationIdentifier;
        QString activeIconName;
        QString disabledIconName;
        QString highlightedIconName;
        QImage thumbnailImage;
        QImage selectionImage;
        qint64 type = 0;
        bool enabled = true;
        bool representedFeatureEnabled = false;
        bool drawSeparator = false;
        ClickHandler onClickHandler;
        std::shared_ptr<VQX3MenuNodeRecordingState> callSession;
    };

    VQX3MenuNode() = default;
    explicit VQX3MenuNode(Values values);
    static std::shared_ptr<VQX3MenuNode> make(Values values) {
        return std::make_shared<VQX3MenuNode>(std::move(values));
    }
    static std::shared_ptr<VQX3MenuNode> make(const QString& title, const QString& description = QString(),
                                              ClickHandler handler = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString menuNodeDescription() const { return m_description; }
    void setMenuNodeDescription(const QString& description) { m_description = description; }
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    QString activeIconName() const { return m_activeIconName; }
    void setActiveIconName(const QString& name) { m_activeIconName = name; }
    QString disabledIconName() const { return m_disabledIconName; }
    void setDisabledIconName(const QString& name) { m_disabledIconName = name; }
    QString highlightedIconName() const { return m_highlightedIconName; }
    void setHighlightedIconName(const QString& name) { m_highlightedIconName = name; }
    QImage thumbnailImage() const { return m_thumbnailImage; }
    void setThumbnailImage(const QImage& image) { m_thumbnailImage = image; }
    QImage selectionImage() const { return m_selectionImage; }
    void setSelectionImage(const QImage& image) { m_selectionImage = image; }
    ClickHandler onClickHandler() const { return m_onClickHandler; }
    void setOnClickHandler(ClickHandler handler) { m_onClickHandler = std::move(handler); }
    qint64 type() const { return m_type; }
    void setType(qint64 type) { m_type = type; }
    bool drawSeparator() const { return m_drawSeparator; }
    void setDrawSeparator(bool draw) { m_drawSeparator = draw; }
    VQX3MenuItemView* holderView() const;
    void setHolderView(VQX3MenuItemView* view);
    QString automationIdentifier() const { return m_automationIdentifier; }
    void setAutomationIdentifier(const QString& identifier) { m_automationIdentifier = identifier; }
    QList<std::shared_ptr<VQX3MenuNode>> children() const { return m_children; }
    void setChildren(QList<std::shared_ptr<VQX3MenuNode>> children) { m_children = std::move(children); }
    bool hasChildren() const { return !m_children.isEmpty(); }
    bool enabled() const { return m_enabled; }
    // Stores the flag and redraws the row un-highlighted; the recording entry also
    // recomputes its height.
    void setEnabled(bool enabled);
    bool representedFeatureEnabled() const { return m_representedFeatureEnabled; }
    void setRepresentedFeatureEnabled(bool enabled);
    std::optional<QColor> textColor() const { return m_textColor; }
    void setTextColor(std::optional<QColor> color) { m_textColor = color; }
    std::optional<QColor> disabledTextColor() const { return m_disabledTextColor; }
    void setDisabledTextColor(std::optional<QColor> color) { m_disabledTextColor = color; }
    std::optional<QFont> textFont() const { return m_textFont; }
    void setTextFont(std::optional<QFont> font) { m_textFont = font; }
    std::shared_ptr<VQX3MenuNodeRecordingState> callSession() const { return m_callSession; }
    void setCallSession(std::shared_ptr<VQX3MenuNodeRecordingState> session) { m_callSession = std::move(session); }
    QVariantMap& arguments() { return m_arguments; }
    void setArguments(QVariantMap arguments) { m_arguments = std::move(arguments); }
    // 0: the menu's default row height.
    double heightOfView() const { return m_heightOfView; }
    void setHeightOfView(double height) { m_heightOfView = height; }
    MessageBlock customTooltipMessageBlock() const { return m_customTooltipMessageBlock; }
    void setCustomTooltipMessageBlock(MessageBlock block) { m_customTooltipMessageBlock = std::move(block); }
    ConditionBlock customTooltipConditionBlock() const { return m_customTooltipConditionBlock; }
    void setCustomTooltipConditionBlock(ConditionBlock block) { m_customTooltipConditionBlock = std::move(block); }

    // 30, or 55 / 75 (paused) while the call allows pausing or resuming the recording.
    void updateMenuItemHeight();
    // The object name of the window that shows the node's row; null without a row.
    QString menuNodeWindowIdentifier() const;
    QString description() const;

private:
    void refreshRow();
    QString m_title;
    QString m_description;
    QString m_identifier;
    QString m_activeIconName;
    QString m_disabledIconName;
    QString m_highlightedIconName;
    QImage m_thumbnailImage;
    QImage m_selectionImage;
    ClickHandler m_onClickHandler;
    qint64 m_type = 0;
    bool m_drawSeparator = false;
    QPointer<VQX3MenuItemView> m_holderView;
    QString m_automationIdentifier;
    QList<std::shared_ptr<VQX3MenuNode>> m_children;
    bool m_enabled = true;
    bool m_representedFeatureEnabled = false;
    std::optional<QColor> m_textColor;
    std::optional<QColor> m_disabledTextColor;
    std::optional<QFont> m_textFont;
    std::shared_ptr<VQX3MenuNodeRecordingState> m_callSession;
    QVariantMap m_arguments;
    double m_heightOfView = 0;
    MessageBlock m_customTooltipMessageBlock;
    ConditionBlock m_customTooltipConditionBlock;
};
