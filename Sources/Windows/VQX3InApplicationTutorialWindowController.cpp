/*
 * Shows the tutorial's slides in a window with buttons, a counter and arrow keys. The constructor
 * builds the controls around an empty presenter and then asks for the pictures, which come from
 * the application's bundle or are drawn once into a cache folder on a background thread. When they
 * are ready, loadSlides() pairs foregrounds with backgrounds and fills the presenter. The
 * presenter reports each slide back through its delegate call, which updates the button title, the
 * counter and the accessibility texts. Finishing, skipping and closing all end in closeEvent(),
 * which records the tutorial as completed.
 */
#include "VQX3InApplicationTutorialWindowController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/CocoaFormat.h"
#include "Platform/Foundation/Dispatch.h"
#include "Platform/Foundation/Localization.h"
#include "Platform/KXU/VQX3Log.h"
#include "Sources/Core/VQX3NSURLExtension.h"
#include "Sources/Core/VQX3TutorialSlideArtist.h"
#include "Sources/Core/VQX3UserDefaultsUtil.h"
#include "Sources/Launch/VQX3HeapRelease.h"
#include "Sources/Support/VQX3ColorExtension.h"
#include "Sources/Support/VQX3FontExtension.h"
#include "Sources/Toolkit/VQX3HoverButton.h"
#include "Sources/Toolkit/VQX3NSWindowExtension.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCollator>
#include <QImageReader>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>

namespace {

// The colour comes in by value, so the caller's own keeps its alpha.
QColor tutorialWithAlpha(QColor color, double alpha) {
    color.setAlphaF(alpha);
    return color;
}

bool tutorialHighResolutionScreen() { return VQX3NSScreen::highResolutionScreen(QGuiApplication::primaryScreen()); }

// The drawing of the slide pictures into the cache folder, one at a time in the process;
// those waiting for it are called on the main thread when it ends.
struct TutorialSlideDrawing {
    bool running = false;
    QList<std::function<void()>> waiting;
};

// One record serves all tutorial windows. It has no lock because it is touched only on the main
// thread: when a window asks for slides and in the block sent back there after drawing.
TutorialSlideDrawing& tutorialSlideDrawing() {
    static TutorialSlideDrawing drawing;
    return drawing;
}

// The slides drawn for the light and the dark theme are kept apart: each theme shows its own.
QString tutorialDrawnSlideFolder() {
    // The theme is read on each call, so the answer can change while the program runs.
    const bool dark = VQX3ColorExtension::currentAppearance() == VQX3ColorExtension::Appearance::Dark;
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
           (dark ? QStringLiteral("/InApplicationTutorial-Dark") : QStringLiteral("/InApplicationTutorial"));
}

// The tutorial's own surface: the slate of the light theme, the dark theme's window
// colour raised a little in the dark one; its texts are white on both.
QColor tutorialBackground() {
    using namespace VQX3ColorExtension;
    return currentAppearance() == Appearance::Dark ? colorForKeyPath(QStringLiteral("VQX3White")).lighter(160)
                                                   : colorForKeyPath(QStringLiteral("VQX3BlueGray"), Appearance::Light);
}
QColor tutorialText() {
    // The light appearance is named outright, because the same key gives a dark colour in the dark
    // theme.
    return VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3White"), VQX3ColorExtension::Appearance::Light);
}

// A button as wide and tall as its title needs in the button's font (a large system
// font makes it so), never smaller than its design size.
void fitButton(VQX3HoverButton* button, int designWidth, int designHeight) {
    const QFontMetrics metrics(button->font());
    // With a scaled design width of 120 and a font 16 high, a title 80 wide needs 80 + 32 = 112
    // and the button stays at 120; a title 140 wide makes it 172.
    const int width = std::max(VQX3FontExtension::scaledLength(designWidth),
                               metrics.horizontalAdvance(button->buttonTitle()) + 2 * metrics.height());
    // The same font needs 16 + 12 = 28, so a scaled design height of 32 stands; a font 30 high
    // gives 42.
    const int height = std::max(VQX3FontExtension::scaledLength(designHeight), metrics.height() + 12);
    button->setFixedSize(width, height);
    // Half the height as the radius makes the button's ends full half circles, so it has to follow
    // the height chosen here.
    button->setLayerCornerRadius(height / 2.0);
}

} // namespace

VQX3InApplicationTutorialWindowController::VQX3InApplicationTutorialWindowController(QList<int> slidesToExclude,
                                                                                     QWidget* parent)
    : QWidget(parent, Qt::Window), m_slidesToExclude(std::move(slidesToExclude)) {
    setObjectName(VQX3AutomationInApplicationTutorialWindowIdentifier);
    setAccessibleName(VQX3LocalizedString("UVQX3InApplicationTutorialWindowController.title", "Tutorial"));
    setWindowTitle(accessibleName());
    setAttribute(Qt::WA_StyledBackground);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, tutorialBackground());
    setPalette(palette);
    setAutoFillBackground(true);
    setWindowOpacity(0.98);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_slideContainerView = new QWidget;
    m_slideContainerView->setObjectName(VQX3AutomationInApplicationTutorialSlideContainerIdentifier);
    m_slideContainerView->setAccessibleName(
        VQX3LocalizedString("UVQX3InApplicationTutorialWindowController.slides", "Tutorial slides"));
    m_slideContainerView->setMinimumSize(VQX3TutorialSlideArtist::SlideWidth, VQX3TutorialSlideArtist::SlideHeight);
    column->addWidget(m_slideContainerView, 1);

    // This makes the buttons and labels that the calls below style and connect, so it must run
    // before them.
    buildControlView(column);
    setupButton(m_previousSlideButton,
                VQX3LocalizedString("UVQX3InApplicationTutorialWindowController.previous.text", "PREVIOUS"),
                VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3DarkGray")));
    setupButton(m_nextSlideButton, VQX3LocalizedString("UVQX3InApplicationTutorialWindowController.next.text", "NEXT"),
                VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    setupButton(m_skipTutorialButton,
                VQX3LocalizedString("UVQX3InApplicationTutorialWindowController.skipTutorial.text", "SKIP TUTORIAL"),
                VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidGray")));
    // The sizes are fitted after setupButton(), because they are measured from the title and font
    // set there.
    fitButton(m_previousSlideButton, 120, 32);
    fitButton(m_nextSlideButton, 120, 32);
    fitButton(m_skipTutorialButton, 150, 32);
    connect(m_previousSlideButton, &QAbstractButton::clicked, this, [this] { showPreviousSlide(); });
    connect(m_nextSlideButton, &QAbstractButton::clicked, this, [this] { showNextSlide(); });
    connect(m_skipTutorialButton, &QAbstractButton::clicked, this, [this] { skipTutorial(); });

    // The presenter starts with no slides, so the window can be shown and its buttons used while
    // the pictures are still being drawn.
    m_slidePresenter = std::make_unique<VQX3SlidePresenter>(m_slideContainerView, QList<VQX3Slide>());
    m_slidePresenter->setDelegate(this);
    // A click on the slides gives the window the arrow keys; Tab goes only to the buttons.
    setFocusPolicy(Qt::ClickFocus);
    // Needs both the controls and the presenter. It leaves PREVIOUS disabled at index 0 and the
    // counter blank until slides arrive.
    updateControls();
    // Has to stay last: with the pictures at hand the callback runs before this call returns,
    // inside the constructor. Otherwise it runs later, when the window may already be gone, hence
    // the guarded pointer.
    whenSlidesReady([guard = QPointer<VQX3InApplicationTutorialWindowController>(this)] {
        if (guard) {
            guard->loadSlides();
        }
    });
}

// Lays out the strip below the slides: the buttons in one row, the hint and the counter in the
// next. The widgets are made without parents and get them from the layouts they are added to.
void VQX3InApplicationTutorialWindowController::buildControlView(QVBoxLayout* column) {
    m_controlView = new QWidget;
    m_controlView->setObjectName(VQX3AutomationInApplicationTutorialControlViewIdentifier);
    m_controlView->setAutoFillBackground(true);
    QPalette controls = m_controlView->palette();
    controls.setColor(QPalette::Window, VQX3ColorExtension::colorFromHexString(QStringLiteral("314152")));
    m_controlView->setPalette(controls);
    auto* controlColumn = new QVBoxLayout(m_controlView);
    controlColumn->setContentsMargins(20, 12, 20, 12);
    controlColumn->setSpacing(8);
    m_counterLabel = new QLabel;
    m_counterLabel->setObjectName(VQX3AutomationInApplicationTutorialCounterIdentifier);
    m_counterLabel->setAlignment(Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_previousSlideButton = new VQX3HoverButton;
    m_previousSlideButton->setObjectName(VQX3AutomationInApplicationTutorialPreviousButtonIdentifier);
    m_nextSlideButton = new VQX3HoverButton;
    m_nextSlideButton->setObjectName(VQX3AutomationInApplicationTutorialNextButtonIdentifier);
    m_skipTutorialButton = new VQX3HoverButton;
    m_skipTutorialButton->setObjectName(VQX3AutomationInApplicationTutorialSkipButtonIdentifier);
    m_skipTutorialButton->setHorizontalTitleMargin(5);
    for (VQX3HoverButton* button : {m_previousSlideButton, m_nextSlideButton, m_skipTutorialButton}) {
        // A first size only. It gives setupButton() a height to take the corner radius from, 32 /
        // 2 = 16, and fitButton() replaces it afterwards.
        button->setFixedSize(button == m_skipTutorialButton ? 150 : 120, 32);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    buttons->addWidget(m_skipTutorialButton);
    buttons->addStretch(1);
    buttons->addWidget(m_previousSlideButton);
    buttons->addWidget(m_nextSlideButton);
    m_hintLabel = new QLabel(VQX3LocalizedString("UVQX3InApplicationTutorialWindowController.hint.text",
                                                 "(You can always re-open\nit from Settings)"));
    m_hintLabel->setObjectName(VQX3AutomationInApplicationTutorialHintIdentifier);
    m_hintLabel->setAccessibleName(m_hintLabel->text());
    for (QLabel* label : {m_counterLabel, m_hintLabel}) {
        QPalette text = label->palette();
        text.setColor(QPalette::WindowText, tutorialWithAlpha(tutorialText(), 0.8));
        label->setPalette(text);
        label->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3Helvetica"),
                                                      QStringLiteral("VQX3InAppTutorialButtonsTitleSize")));
    }
    m_hintLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_hintLabel);
    bottom->addStretch(1);
    bottom->addWidget(m_counterLabel);
    controlColumn->addLayout(buttons);
    controlColumn->addLayout(bottom);
    // The tab order below is set after the layouts are joined up, because setTabOrder() needs both
    // widgets to be in the same window.
    column->addWidget(m_controlView);
    // Tab goes along the row as it reads: SKIP TUTORIAL, PREVIOUS, NEXT.
    setTabOrder(m_skipTutorialButton, m_previousSlideButton);
    setTabOrder(m_previousSlideButton, m_nextSlideButton);
}

// Fills the presenter, then makes the delegate call by hand so that the controls match the new
// list. A single slide shows DONE from the start, since it is also the last one.
void VQX3InApplicationTutorialWindowController::loadSlides() {
    m_slidePresenter->setSlides(
        tutorialSlidesWithForegroundURLs(tutorialForegroundSlideURLs(), tutorialBackgroundSlideURLs()));
    slidePresenterDidPresentSlide(*m_slidePresenter);
}

VQX3InApplicationTutorialWindowController::~VQX3InApplicationTutorialWindowController() {
    // The presenter is destroyed only after this body has run, when the window is already partly
    // torn down. Clearing the delegate keeps it from calling back into the window by then.
    if (m_slidePresenter) {
        m_slidePresenter->setDelegate(nullptr);
    }
}

// Sets title, font and colours but not the size. It runs again for the NEXT button on each slide
// shown, so whatever it does must bear repeating.
void VQX3InApplicationTutorialWindowController::setupButton(VQX3HoverButton* button, const QString& title,
                                                            const QColor& backgroundColor) {
    button->setButtonTitle(title);
    button->setAccessibleName(title);
    // Uses the button's present height, so a later call keeps the radius that fitButton() set.
    button->setLayerCornerRadius(button->height() / 2.0);
    button->setTitleBaselineOffset(1);
    button->setFont(VQX3FontExtension::fontForKeys(QStringLiteral("VQX3HelveticaNeueBold"),
                                                   QStringLiteral("VQX3InAppTutorialButtonsTitleSize")));
    button->setNormalBackgroundColor(backgroundColor);
    button->setHoverBackgroundColor(tutorialWithAlpha(backgroundColor, 0.7));
    button->setDisabledBackgroundColor(tutorialWithAlpha(backgroundColor, 0.4));
    const QColor white = tutorialText();
    button->setNormalTitleColor(white);
    button->setHoverTitleColor(white);
    button->setDisabledTitleColor(tutorialWithAlpha(white, 0.4));
    button->setAlternateDisabledMode(false);
}

// Gives the word by which a slide type is recognised in picture file names. The word can differ
// from the type's name, as Dashboard and CloudCollaboration show, so a changed word stops matching
// the files. An unknown type gives an empty string, which excludes nothing.
QString VQX3InApplicationTutorialWindowController::tutorialSlideTypeToKeyWord(int type) {
    switch (type) {
    case Welcome:
        return QStringLiteral("Welcome");
    case Presence:
        return QStringLiteral("Presence");
    case Dashboard:
        return QStringLiteral("NxB");
    case Customize:
        return QStringLiteral("Customize");
    case Contacts:
        return QStringLiteral("Contacts");
    case Group:
        return QStringLiteral("Group");
    case Video:
        return QStringLiteral("Video");
    case Meeting:
        return QStringLiteral("Meeting");
    case Messaging:
        return QStringLiteral("Messaging");
    case CloudCollaboration:
        return QStringLiteral("Glimra");
    default:
        return QString();
    }
}

QString VQX3InApplicationTutorialWindowController::slideRootFolder() {
    const QString bundled = Bundle::mainBundle().resourcePath();
    // The empty check matters because QDir reads an empty path as the current folder, which could
    // then pass for the bundle. Pictures in the bundle take precedence over drawn ones.
    if (!bundled.isEmpty() && QDir(bundled).exists(VQX3TutorialSlideArtist::ForegroundsFolder)) {
        return bundled;
    }
    return tutorialDrawnSlideFolder();
}

// Calls back at once if the pictures exist, else on the main thread after the drawing. A caller
// must be prepared for both.
void VQX3InApplicationTutorialWindowController::whenSlidesReady(std::function<void()> ready) {
    const QString root = slideRootFolder();
    // Only the variant this screen shows is drawn.
    const QList<double> scales{tutorialHighResolutionScreen() ? 2.0 : 1.0};
    // A root other than the drawn folder means the bundle supplies the pictures, so nothing is
    // drawn there. In the drawn folder the variant for this screen has to be present.
    if (root != tutorialDrawnSlideFolder() || VQX3TutorialSlideArtist::hasSlides(root, scales)) {
        ready();
        return;
    }
    TutorialSlideDrawing& drawing = tutorialSlideDrawing();
    // The caller joins the queue before the test below, so a second window opened during the
    // drawing waits for the same run instead of starting another.
    drawing.waiting.append(std::move(ready));
    if (drawing.running) {
        return;
    }
    drawing.running = true;
    // The colours are taken from the theme here and copied into the task, so the background thread
    // doesn't read the theme while it may change.
    const auto palette = VQX3TutorialSlideArtist::Palette::fromTheme();
    dispatchGlobal([root, palette, scales] {
        const bool drawn = VQX3TutorialSlideArtist::drawSlides(root, palette, scales);
        dispatchMain([root, drawn] {
            if (!drawn) {
                // A failure is only logged. The waiting windows are still called and load whatever
                // pictures can be read, possibly none.
                VQX3Log::error("[%@] Cannot draw the tutorial slides into %@", ClassName, root);
            }
            TutorialSlideDrawing& finished = tutorialSlideDrawing();
            finished.running = false;
            // The flag is cleared and the queue emptied before the first call. A callback may ask
            // for slides again, and its new entry must neither change the list being walked nor be
            // lost.
            const auto waiting = std::exchange(finished.waiting, {});
            for (const auto& call : waiting) {
                call();
            }
        });
    });
}

QStringList
VQX3InApplicationTutorialWindowController::tutorialSlideURLsWithDirectoryName(const QString& directoryName) const {
    QDir folder(slideRootFolder());
    // A missing folder gives an empty list, and the pairing then yields no slides.
    if (!folder.cd(directoryName)) {
        return {};
    }
    // A localised folder first, then the plain one.
    const QString language = QLocale().name().section(QLatin1Char('_'), 0, 0);
    QDir localized(folder.filePath(language + QStringLiteral(".lproj")));
    // The choice is made for the folder as a whole. One picture in the localised folder is enough
    // to use it alone, and pictures missing there are not filled in from the plain one.
    const QDir source =
        localized.exists() && !localized.entryList({"*.png"}, QDir::Files).isEmpty() ? localized : folder;
    const bool highResolution = tutorialHighResolutionScreen();
    QStringList paths;
    for (const QString& name : source.entryList({QStringLiteral("*.png")}, QDir::Files)) {
        const QString path = source.filePath(name);
        // A folder can hold both variants of a picture. Keeping only the one for this screen stops
        // a slide from appearing twice.
        if (VQX3NSURLExtension::representsHighResolutionFileURL(QUrl::fromLocalFile(path)) != highResolution) {
            continue;
        }
        // Name and key word are folded by the same function before they are compared, so both
        // sides have the same form.
        const QString folded = VQX3TutorialSlideArtist::foldedForMatching(name);
        const bool excluded = std::any_of(m_slidesToExclude.begin(), m_slidesToExclude.end(), [&](int type) {
            const QString keyWord = tutorialSlideTypeToKeyWord(type);
            // An empty key word must be ruled out first, because contains() is true for an empty
            // string and would exclude all the slides.
            return !keyWord.isEmpty() && folded.contains(VQX3TutorialSlideArtist::foldedForMatching(keyWord));
        });
        if (!excluded) {
            paths << path;
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits are compared as plain characters, so a name starting with "10" comes before one
    // starting with "2". Numbered names need leading zeros to keep their order.
    collator.setNumericMode(false);
    // The order counts for more than looks: foregrounds and backgrounds are sorted separately and
    // then matched by position, so matching pictures need names that sort alike in both folders.
    std::sort(paths.begin(), paths.end(), [&](const QString& a, const QString& b) {
        return collator.compare(QFileInfo(a).fileName(), QFileInfo(b).fileName()) < 0;
    });
    return paths;
}

QStringList VQX3InApplicationTutorialWindowController::tutorialForegroundSlideURLs() const {
    return tutorialSlideURLsWithDirectoryName(VQX3TutorialSlideArtist::ForegroundsFolder);
}

QStringList VQX3InApplicationTutorialWindowController::tutorialBackgroundSlideURLs() const {
    return tutorialSlideURLsWithDirectoryName(VQX3TutorialSlideArtist::BackgroundsFolder);
}

QList<VQX3Slide>
VQX3InApplicationTutorialWindowController::tutorialSlidesWithForegroundURLs(const QStringList& foregrounds,
                                                                            const QStringList& backgrounds) {
    QList<VQX3Slide> slides;
    // The shorter list sets the limit: 10 foregrounds and 9 backgrounds give at most 9 slides, and
    // the tenth foreground is left out.
    for (qsizetype i = 0; i < std::min(foregrounds.size(), backgrounds.size()); ++i) {
        // Only the pictures' headers are read here; a slide is decoded when it is shown.
        if (!QImageReader(foregrounds.at(i)).canRead() || !QImageReader(backgrounds.at(i)).canRead()) {
            VQX3Log::warn("[%@] Cannot read the slide pictures %@ and %@", ClassName, foregrounds.at(i),
                          backgrounds.at(i));
            // An unreadable picture drops the whole pair. The index moves on in both lists, so the
            // later pairs still match.
            continue;
        }
        // The foreground's name decides the scale for the pair. That holds for the background too,
        // since the folder listing kept one variant in both lists.
        const bool highResolution =
            VQX3NSURLExtension::representsHighResolutionFileURL(QUrl::fromLocalFile(foregrounds.at(i)));
        slides.append(VQX3Slide::fromFiles(foregrounds.at(i), backgrounds.at(i), highResolution ? 2.0 : 1.0));
    }
    return slides;
}

void VQX3InApplicationTutorialWindowController::resetTutorial() {
    // Slides still being drawn start at the first anyway.
    if (m_slidePresenter->slideCount() > 0) {
        m_slidePresenter->setCurrentSlideIndex(0);
    }
}

void VQX3InApplicationTutorialWindowController::showPreviousSlide() { m_slidePresenter->presentPreviousSlide(); }

// On the last slide this is the DONE action and closes the window. The button and the Right key
// both come through here, so they behave alike.
void VQX3InApplicationTutorialWindowController::showNextSlide() {
    if (showsLastSlide()) {
        close();
        return;
    }
    m_slidePresenter->presentNextSlide();
}

// Skipping counts as completing, because close() leads to closeEvent(), where the mark is set.
void VQX3InApplicationTutorialWindowController::skipTutorial() { close(); }

void VQX3InApplicationTutorialWindowController::markTutorialAsCompleted() {
    VQX3UserDefaultsUtil::setShouldSkipInApplicationTutorial(true);
}

bool VQX3InApplicationTutorialWindowController::showsFirstSlide() const {
    return m_slidePresenter->currentSlideIndex() == 0;
}

// With 10 slides the last index is 9, and 10 == 9 + 1 holds. With no slides and index 0 the test
// is 0 == 1, so an empty tutorial doesn't show DONE.
bool VQX3InApplicationTutorialWindowController::showsLastSlide() const {
    return m_slidePresenter->slideCount() == m_slidePresenter->currentSlideIndex() + 1;
}

QString VQX3InApplicationTutorialWindowController::slideCounterValue() const {
    // The index counts from 0 and the display from 1, so index 2 of 10 slides reads "3 of 10". The
    // casts match the %u in the format.
    return cocoaFormat(VQX3LocalizedString("UVQX3InApplicationTutorialWindowController.counter.text", "%u of %u"),
                       static_cast<unsigned>(m_slidePresenter->currentSlideIndex() + 1),
                       static_cast<unsigned>(m_slidePresenter->slideCount()));
}

// Runs after each slide the presenter reports and once from loadSlides(). The title is chosen anew
// each time, so going back from the last slide turns DONE into NEXT again.
void VQX3InApplicationTutorialWindowController::slidePresenterDidPresentSlide(VQX3SlidePresenter&) {
    setupButton(m_nextSlideButton,
                showsLastSlide() ? VQX3LocalizedString("UVQX3InApplicationTutorialWindowController.done.text", "DONE")
                                 : VQX3LocalizedString("UVQX3InApplicationTutorialWindowController.next.text", "NEXT"),
                VQX3ColorExtension::colorForKeyPath(QStringLiteral("VQX3MidOrange")));
    updateControls();
}

void VQX3InApplicationTutorialWindowController::updateControls() {
    // Disabling the button on the first slide keeps the mouse and the keyboard from going back
    // past index 0.
    m_previousSlideButton->setEnabled(!showsFirstSlide());
    // The picture reads as what it shows; the counter below says where it is.
    QLabel* picture = m_slidePresenter->imageView();
    // The index is tested against the count before at() is used, since the list is empty until the
    // slides are loaded. An empty text then leads to the general name below.
    const qsizetype index = m_slidePresenter->currentSlideIndex();
    const auto text =
        index < m_slidePresenter->slideCount()
            ? VQX3TutorialSlideArtist::slideTextForFileName(m_slidePresenter->slides().at(index).foregroundPath())
            : VQX3TutorialSlideArtist::SlideText();
    picture->setAccessibleName(
        !text.title.isEmpty() ? text.title
                              : VQX3LocalizedString("UVQX3InApplicationTutorialWindowController.slide.accessibility",
                                                    "Tutorial picture"));
    picture->setAccessibleDescription(text.text);
    // No count while the slides are still being drawn.
    m_counterLabel->setText(m_slidePresenter->slideCount() > 0 ? slideCounterValue() : QString());
    m_counterLabel->setAccessibleName(m_counterLabel->text());
}

void VQX3InApplicationTutorialWindowController::keyPressEvent(QKeyEvent* event) {
    // Return presses the button with the focus, else NEXT (DONE on the last slide);
    // Escape skips the rest.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
        // A disabled button can still be the focused one, such as PREVIOUS after going back to the
        // first slide. Return then falls through to NEXT instead of doing nothing.
        if (focused && focused->isEnabled() && isAncestorOf(focused)) {
            focused->click();
        } else {
            // click() takes the same path as the mouse, so the handlers connected in the
            // constructor do the work.
            m_nextSlideButton->click();
        }
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        m_skipTutorialButton->click();
        return;
    }
    // On the first slide the Left key isn't handled here and goes on to the base class.
    if (event->key() == Qt::Key_Left && !showsFirstSlide()) {
        showPreviousSlide();
        return;
    }
    // There is no test for the last slide: Right closes the tutorial there, just as DONE does.
    if (event->key() == Qt::Key_Right) {
        showNextSlide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void VQX3InApplicationTutorialWindowController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The keyboard starts on NEXT, the button Return presses.
    if (!focusWidget() || focusWidget() == this) {
        m_nextSlideButton->setFocus(Qt::ActiveWindowFocusReason);
    }
}

void VQX3InApplicationTutorialWindowController::closeEvent(QCloseEvent* event) {
    // The mark is set here rather than in the buttons' handlers, so closing the window from its
    // title bar counts as well.
    markTutorialAsCompleted();
    QWidget::closeEvent(event);
    // Its pictures are dropped as it hides; their pages go back to the system.
    VQX3HeapRelease::releaseSoon();
}
