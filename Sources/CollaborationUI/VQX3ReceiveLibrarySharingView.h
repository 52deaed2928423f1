#pragma once

#include "VQX3SharingView.h"

class VQX3LibrarySharingNotSupportedView;
class VQX3ScreenSharingDocumentView;

inline const QString VQX3AutomationLibrarySharingViewIdentifier =
    QStringLiteral("VQX3AutomationLibrarySharingViewIdentifier");

// The view of a received library sharing: the toolbar without the presenter text, the
// stop button and the zoom tools, the slider row, and below them the panel saying the
// document cannot be viewed here. A slide chosen in the slider takes the panel's place
// until the viewer goes back to the live content.
class VQX3ReceiveLibrarySharingView : public VQX3SharingView {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3ReceiveLibrarySharingView");

    VQX3ReceiveLibrarySharingView(VQX3SharingViewDelegate* delegate, QWidget* toolbarView, const QString& presenterName,
                                  QWidget* parent = nullptr);

    VQX3MagnifiedDocumentView* sharingModeContentSubview() const override;
    VQX3ScreenSharingDocumentView* sharingView() const { return m_sharingView; }
    VQX3LibrarySharingNotSupportedView* textOverlayView() const { return m_textOverlayView; }

protected:
    void contentModeDidChange() override;

private:
    VQX3ScreenSharingDocumentView* m_sharingView = nullptr;
    VQX3LibrarySharingNotSupportedView* m_textOverlayView = nullptr;
};
