#pragma once

#include "VQX3ContactContextMenuItemView.h"

inline const QString VQX3AutomationContactContextAudioCallButtonIdentifier =
    QStringLiteral("VQX3AutomationContactContextAudioCallButtonIdentifier");
inline const QString VQX3AutomationContactContextVideoCallButtonIdentifier =
    QStringLiteral("VQX3AutomationContactContextVideoCallButtonIdentifier");

class VQX3VideoFeatureManager;
class VQX3HoverButton;

// A phone row of a contact's full menu (menu nodes of type 10): thumbnail, title and
// address and, while the row is highlighted, an audio and a video call button. The
// node's click handler reads isVideoSelected() to choose the call: the video button
// sets it and closes the menu; the audio button and a click elsewhere on the row leave
// it clear (the audio button keeps the menu open).
class VQX3ContactContextAudioOrVideoMenuItemView : public VQX3ContactContextMenuItemView {
    Q_OBJECT
    // Read by the menu's click handler through the node's holder view.
    Q_PROPERTY(bool videoSelected READ isVideoSelected)
public:
    static constexpr qint64 AudioOrVideoMenuNodeType = 10;

    // The video button follows the given video gates (non-null).
    VQX3ContactContextAudioOrVideoMenuItemView(std::shared_ptr<VQX3MenuNode> node,
                                               std::shared_ptr<VQX3VideoFeatureManager> videoGates);
    ~VQX3ContactContextAudioOrVideoMenuItemView() override;
    // Lets the menus make this row for type 10 (again is harmless).
    // The views made for the menus follow the given video gates (the session's).
    static void registerWithMenuItemViewFactory(std::shared_ptr<VQX3VideoFeatureManager> videoGates);

    void updateStateWithHighlightedState(bool highlighted) override;
    bool isVideoSelected() const { return m_isVideoSelected; }
    VQX3HoverButton* audioCallButton() const { return m_audioCallButton; }
    VQX3HoverButton* videoCallButton() const { return m_videoCallButton; }
    void audioCallButtonClicked();
    void videoCallButtonClicked();

private:
    void configureSizeConstraintsForButton(VQX3HoverButton* button);

    bool m_isVideoSelected = false;
    VQX3HoverButton* m_audioCallButton = nullptr;
    VQX3HoverButton* m_videoCallButton = nullptr;
    QImage m_inactiveAudioImage;
    QImage m_activeAudioImage;
};
