#pragma once

#include "Sources/Core/VQX3Slide.h"
#include "Sources/Windows/VQX3SlidePresenter.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

inline const QString VQX3AutomationInApplicationTutorialControlViewIdentifier =
    QStringLiteral("VQX3AutomationInApplicationTutorialControlViewIdentifier");
inline const QString VQX3AutomationInApplicationTutorialCounterIdentifier =
    QStringLiteral("VQX3AutomationInApplicationTutorialCounterIdentifier");
inline const QString VQX3AutomationInApplicationTutorialHintIdentifier =
    QStringLiteral("VQX3AutomationInApplicationTutorialHintIdentifier");
inline const QString VQX3AutomationInApplicationTutorialNextButtonIdentifier =
    QStringLiteral("VQX3AutomationInApplicationTutorialNextButtonIdentifier");
inline const QString VQX3AutomationInApplicationTutorialPreviousButtonIdentifier =
    QStringLiteral("VQX3AutomationInApplicationTutorialPreviousButtonIdentifier");
inline const QString VQX3AutomationInApplicationTutorialSkipButtonIdentifier =
    QStringLiteral("VQX3AutomationInApplicationTutorialSkipButtonIdentifier");
inline const QString VQX3AutomationInApplicationTutorialSlideContainerIdentifier =
    QStringLiteral("VQX3AutomationInApplicationTutorialSlideContainerIdentifier");
inline const QString VQX3AutomationInApplicationTutorialWindowIdentifier =
    QStringLiteral("VQX3AutomationInApplicationTutorialWindowIdentifier");

class QLabel;
class VQX3HoverButton;

// The tutorial window: picture slides paged by PREVIOUS and NEXT (DONE on the last
// slide), the arrow keys or a swipe, with SKIP TUTORIAL and a counter. Closing it in
// any way marks the tutorial as seen for this build.
//
// Slides are PNG pairs from the bundle's "InApplicationTutorial-Foregrounds" and
// "-Backgrounds" folders; a bundle without them gets pictures drawn once into the
// cache folder, on a worker thread: the window opens at once and its slides follow.
class VQX3InApplicationTutorialWindowController : public QWidget, public VQX3SlidePresenterDelegate {
public:
    inline static const QString ClassName = QStringLiteral("VQX3InApplicationTutorialWindowController");

    enum SlideType : int {
        Welcome = 1,
        Presence = 2,
        Dashboard = 3,
        Customize = 4,
        Contacts = 5,
        Group = 6,
        Video = 7,
        Meeting = 8,
        Messaging = 9,
        CloudCollaboration = 10,
    };

    // The slide types to leave out (CloudCollaboration while cloud accounts are off).
    explicit VQX3InApplicationTutorialWindowController(QList<int> slidesToExclude, QWidget* parent = nullptr);
    ~VQX3InApplicationTutorialWindowController() override;

    void resetTutorial();
    void showPreviousSlide();
    void showNextSlide();
    void skipTutorial();
    void markTutorialAsCompleted();

    bool showsFirstSlide() const;
    bool showsLastSlide() const;
    QString slideCounterValue() const;

    QStringList tutorialForegroundSlideURLs() const;
    QStringList tutorialBackgroundSlideURLs() const;
    QStringList tutorialSlideURLsWithDirectoryName(const QString& directoryName) const;
    static QList<VQX3Slide> tutorialSlidesWithForegroundURLs(const QStringList& foregrounds,
                                                             const QStringList& backgrounds);
    static QString tutorialSlideTypeToKeyWord(int type);
    // The folder that holds the two slide folders: the bundle's resources when they have
    // them, else the cache folder with the drawn pictures.
    static QString slideRootFolder();
    // Calls `ready` on the main thread once the slide pictures are there: at once when
    // they are, else when the drawing that this starts (or one already running) ends.
    static void whenSlidesReady(std::function<void()> ready);

    VQX3SlidePresenter* slidePresenter() const { return m_slidePresenter.get(); }
    QWidget* slideContainerView() const { return m_slideContainerView; }
    QWidget* controlView() const { return m_controlView; }
    VQX3HoverButton* previousSlideButton() const { return m_previousSlideButton; }
    VQX3HoverButton* nextSlideButton() const { return m_nextSlideButton; }
    VQX3HoverButton* skipTutorialButton() const { return m_skipTutorialButton; }
    QLabel* hintLabel() const { return m_hintLabel; }
    QLabel* counterLabel() const { return m_counterLabel; }

    void slidePresenterDidPresentSlide(VQX3SlidePresenter& presenter) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The strip under the slides: the buttons, the hint and the slide counter.
    void buildControlView(QVBoxLayout* column);
    void setupButton(VQX3HoverButton* button, const QString& title, const QColor& backgroundColor);
    void updateControls();
    void loadSlides();

    QList<int> m_slidesToExclude;
    std::unique_ptr<VQX3SlidePresenter> m_slidePresenter;
    QWidget* m_slideContainerView = nullptr;
    QWidget* m_controlView = nullptr;
    VQX3HoverButton* m_previousSlideButton = nullptr;
    VQX3HoverButton* m_nextSlideButton = nullptr;
    VQX3HoverButton* m_skipTutorialButton = nullptr;
    QLabel* m_hintLabel = nullptr;
    QLabel* m_counterLabel = nullptr;
};
