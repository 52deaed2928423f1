#pragma once

#include <QImage>
#include <QWidget>

#include <memory>

class QMimeData;
class VQX3CallSession;
class VQX3OverlayView;
class VQX3ConferenceRosterParticipantListHeaderView;
class VQX3ConferenceRosterParticipantTableView;

inline const QString VQX3AutomationConferenceRosterDropOverlayIdentifier =
    QStringLiteral("VQX3AutomationConferenceRosterDropOverlayIdentifier");

// What the roster's view asks of its controller.
class VQX3ConferenceRosterParticipantListViewDelegate {
public:
    virtual ~VQX3ConferenceRosterParticipantListViewDelegate() = default;
    virtual std::shared_ptr<VQX3CallSession> conferenceCallSession() const = 0;
    virtual bool callAcceptsDropWithDraggingInfo(const QMimeData* data) = 0;
    virtual bool performDragOperation(const QMimeData* data) = 0;
    virtual void showFiltersMenuRelativeToView(QWidget* button) = 0;
    virtual void showSortingMenuRelativeToView(QWidget* button) = 0;
    virtual void showAdmissionMenuRelativeToView(QWidget* button) = 0;
};

// The roster's whole view: the header strip on top and the participant table below,
// which is also where contacts are dropped to dial them in.
class VQX3ConferenceRosterParticipantListView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ParticipantDragType = QStringLiteral("application/x-vqx3-participant-drag");

    explicit VQX3ConferenceRosterParticipantListView(
        std::weak_ptr<VQX3ConferenceRosterParticipantListViewDelegate> delegate, QWidget* parent = nullptr);

    VQX3ConferenceRosterParticipantListHeaderView* headerView() const { return m_headerView; }
    VQX3ConferenceRosterParticipantTableView* tableView() const { return m_tableView; }
    QWidget* contentWrapperView() const { return m_contentWrapperView; }
    VQX3OverlayView* overlay() const { return m_overlay; }
    bool isOverlayShown() const;
    // The picture drawn under the pointer while accepted contacts are over the roster.
    QImage stagingDropImage() const { return m_stagingDropImage; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void showDropImageAt(const QPoint& point);
    void endDrop();

    std::weak_ptr<VQX3ConferenceRosterParticipantListViewDelegate> m_delegate;
    VQX3ConferenceRosterParticipantListHeaderView* m_headerView = nullptr;
    QWidget* m_contentWrapperView = nullptr;
    VQX3ConferenceRosterParticipantTableView* m_tableView = nullptr;
    VQX3OverlayView* m_overlay = nullptr;
    QWidget* m_dropImageView = nullptr;
    QImage m_stagingDropImage;
};
