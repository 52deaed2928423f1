#include "VQX3Accessibility.h"

#include "VQX3ControlParts.h"
#include "VQX3MenuFlowController.h"
#include "VQX3MenuItemViews.h"
#include "VQX3MenuNode.h"
#include "VQX3PlainButton.h"
#include "VQX3SectionControllers.h"
#include "VQX3Switch.h"
#include "Sources/Support/VQX3ApplicationEvents.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QScrollBar>
#include <QTextDocumentFragment>
#include <QPointer>
#include <QWidget>

#include <limits>

namespace VQX3Accessibility {

namespace {
const char* const MenuProperty = "vqx3ReadsAsMenu";
const char* const ClosingByKeysProperty = "vqx3ClosingByKeys";
const char* const MenuEntryProperty = "vqx3ReadsAsMenuEntry";
QString plainText(const QString& text) {
    const QString plain = Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
    return plain.simplified();
}

// Renames its parent control whenever the control's tooltip changes.
class VQX3AccessibilityToolTipFollower : public QObject {
public:
    explicit VQX3AccessibilityToolTipFollower(QWidget* control) : QObject(control) {
        control->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == parent() && event->type() == QEvent::ToolTipChange) {
            auto* control = static_cast<QWidget*>(watched);
            setNameOfControl(control, QString(), control->toolTip());
        }
        return false;
    }
};
// A toolkit button as screen readers see it: a button (on/off when checkable) whose
// actions click it.
class VQX3AccessibleButton : public QAccessibleWidget {
public:
    explicit VQX3AccessibleButton(QAbstractButton* button, QAccessible::Role role = QAccessible::Button)
        : QAccessibleWidget(button, role) {}

    QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            text = nameForControl(button()->text().remove(QLatin1Char('&')), button()->toolTip());
        }
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }
    QStringList actionNames() const override {
        if (!widget()->isEnabled()) {
            return {};
        }
        return button()->isCheckable() ? QStringList{toggleAction(), pressAction()} : QStringList{pressAction()};
    }
    void doAction(const QString& action) override {
        if (widget()->isEnabled() && (action == pressAction() || action == toggleAction())) {
            button()->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A hover view as screen readers see it: one that acts when clicked is a button pressed
// as a click does; any other is a plain area. Asked each time, since the press action
// may come after the interface was made.
class VQX3AccessibleHoverView : public QAccessibleWidget {
public:
    explicit VQX3AccessibleHoverView(VQX3HoverView* view) : QAccessibleWidget(view, QAccessible::Client) {}

    VQX3HoverView* view() const { return static_cast<VQX3HoverView*>(widget()); }
    QAccessible::Role role() const override {
        return view()->hasPressAction() ? QAccessible::Button : QAccessibleWidget::role();
    }
    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            text = view()->toolTip();
        }
        return text;
    }
    QStringList actionNames() const override {
        if (!view()->hasPressAction()) {
            return QAccessibleWidget::actionNames();
        }
        return widget()->isEnabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action == pressAction() && view()->hasPressAction()) {
            view()->performPress();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The on/off switch as screen readers see it: a check box whose toggle flips it as a
// click does.
class VQX3AccessibleSwitch : public QAccessibleWidget {
public:
    explicit VQX3AccessibleSwitch(VQX3Switch* control) : QAccessibleWidget(control, QAccessible::CheckBox) {}

    VQX3Switch* control() const { return static_cast<VQX3Switch*>(widget()); }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = control()->checked();
        return state;
    }
    QStringList actionNames() const override {
        return widget()->isEnabled() ? QStringList{toggleAction(), pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action == toggleAction() || action == pressAction()) {
            control()->toggleByUser();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The continuous action control as screen readers see it: a button read by its title,
// pressed as a click on it is, and taking no press while it accepts none.
class VQX3AccessibleContinuousAction : public QAccessibleWidget {
public:
    explicit VQX3AccessibleContinuousAction(VQX3ContinuousActionController* control)
        : QAccessibleWidget(control, QAccessible::Button) {}

    VQX3ContinuousActionController* control() const { return static_cast<VQX3ContinuousActionController*>(widget()); }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.busy = control()->inProgress();
        state.disabled = state.disabled || !control()->userInteractionEnabled();
        return state;
    }
    QStringList actionNames() const override {
        return widget()->isEnabled() && control()->userInteractionEnabled() ? QStringList{pressAction()}
                                                                            : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action == pressAction()) {
            control()->mouseClickHandlerViewDidMousePress(control()->clickView());
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// A scroll area as screen readers see it: its viewport, then the scroll bars and the
// corner widget while they are shown, as Qt's own interface has it, except that every
// child is asked for by a checked number. Qt's reads past the end of its list when a
// reader asks for a child past the last one, as a reader does that counted the children
// while a scroll bar was shown and asks after it went.
class VQX3AccessibleScrollArea : public VQX3Accessibility::ChildListInterface {
public:
    explicit VQX3AccessibleScrollArea(QAbstractScrollArea* area) : ChildListInterface(area, QAccessible::Client) {}

    QAbstractScrollArea* area() const { return static_cast<QAbstractScrollArea*>(widget()); }

    QWidgetList shownChildren() const override {
        QWidgetList children;
        if (QWidget* viewport = area()->viewport()) {
            children.append(viewport);
        }
        for (QScrollBar* bar : {area()->horizontalScrollBar(), area()->verticalScrollBar()}) {
            if (bar && bar->isVisible() && bar->parentWidget()) {
                children.append(bar->parentWidget());
            }
        }
        if (QWidget* corner = area()->cornerWidget(); corner && corner->isVisible()) {
            children.append(corner);
        }
        return children;
    }
};

// A panel of buttons read as a menu of its shown entries.
class VQX3AccessibleButtonMenu : public VQX3Accessibility::ChildListInterface {
public:
    explicit VQX3AccessibleButtonMenu(QWidget* panel) : ChildListInterface(panel, QAccessible::PopupMenu) {}

    QWidgetList shownChildren() const override {
        QWidgetList entries;
        for (QAbstractButton* button : widget()->findChildren<QAbstractButton*>()) {
            if (button->property(MenuEntryProperty).toBool() && button->isVisible()) {
                entries.append(button);
            }
        }
        return entries;
    }
};

// The toolkit's drawn label as screen readers see it: a label read as the text it draws
// (unless it was given a name of its own).
class VQX3AccessibleTextLabel : public QAccessibleWidget {
public:
    explicit VQX3AccessibleTextLabel(VQX3TextLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            text = plainText(static_cast<VQX3TextLabel*>(widget())->text());
        }
        return text;
    }
};

// A label read as a name and a value: its text is what the screen reader reads as the
// value and as its text; the number behind it is a count's own, or a running time's
// seconds ("1:05" is 65), so that a reader that asks for the number hears the time too.
class VQX3AccessibleValueLabel : public QAccessibleWidget,
                                 public QAccessibleValueInterface,
                                 public QAccessibleTextInterface {
public:
    explicit VQX3AccessibleValueLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    QLabel* label() const { return static_cast<QLabel*>(widget()); }
    QString shown() const { return plainText(label()->text()); }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface) {
            return static_cast<QAccessibleValueInterface*>(this);
        }
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text kind) const override {
        return kind == QAccessible::Value ? shown() : QAccessibleWidget::text(kind);
    }
    QVariant currentValue() const override {
        const QString text = shown();
        bool number = false;
        const int value = text.toInt(&number);
        if (number) {
            return QVariant(value);
        }
        if (const std::optional<int> seconds = secondsOfShownTime(text)) {
            return QVariant(*seconds);
        }
        return QVariant(text);
    }
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return QVariant(); }
    QVariant minimumValue() const override { return QVariant(); }
    QVariant minimumStepSize() const override { return QVariant(); }

    // Read-only text: the label's plain text.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString all = shown();
        start = qBound(0, start, int(all.size()));
        end = end < 0 ? int(all.size()) : qBound(start, end, int(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(shown().size()); }
    QRect characterRect(int) const override { return QRect(); }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* start, int* end) const override {
        *start = 0;
        *end = characterCount();
        return QString();
    }
};

// One level of the program's own menus as screen readers see it: a menu whose children
// are its entries, top to bottom (the scroll view and table between them are left out).
class VQX3AccessibleMenuWindow : public VQX3Accessibility::ChildListInterface {
public:
    explicit VQX3AccessibleMenuWindow(QWidget* window) : ChildListInterface(window, QAccessible::PopupMenu) {}

    QWidgetList shownChildren() const override {
        QWidgetList rows;
        auto* menu = static_cast<VQX3MenuWindow*>(widget());
        VQX3MenuTableViewController* controller = menu->tableController();
        VQX3MenuTableView* table = controller ? controller->tableView() : nullptr;
        for (qint64 row = 0; table && row < table->numberOfRows(); ++row) {
            if (VQX3MenuItemView* view = table->viewAtRow(row)) {
                rows.append(view);
            }
        }
        return rows;
    }
    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty()) {
            const auto node = static_cast<VQX3MenuWindow*>(widget())->rootMenuNode();
            text = node ? plainText(node->title()) : QString();
        }
        return text;
    }
};

// An entry of the program's own menus: a menu item named by its title, pressed as a
// click on its row does; an on/off entry is checkable.
class VQX3AccessibleMenuEntry : public QAccessibleWidget {
public:
    explicit VQX3AccessibleMenuEntry(VQX3MenuItemView* view) : QAccessibleWidget(view, QAccessible::MenuItem) {}

    VQX3MenuItemView* entry() const { return static_cast<VQX3MenuItemView*>(widget()); }
    std::shared_ptr<VQX3MenuNode> node() const { return entry()->menuItem(); }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QString text(QAccessible::Text kind) const override {
        QString text = QAccessibleWidget::text(kind);
        if (kind == QAccessible::Name && text.isEmpty() && node()) {
            text = plainText(node()->title());
        }
        return text;
    }
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        if (const auto item = node()) {
            state.disabled = !item->enabled();
            state.checked = item->representedFeatureEnabled();
            state.hasPopup = !item->children().isEmpty();
        }
        state.focusable = true;
        return state;
    }
    QStringList actionNames() const override {
        const auto item = node();
        return item && item->enabled() ? QStringList{pressAction()} : QStringList{};
    }
    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        auto* table = qobject_cast<VQX3MenuTableView*>(entry()->parentWidget());
        VQX3MenuTableViewController* controller = table ? table->tableViewDelegate() : nullptr;
        const auto item = node();
        for (qint64 row = 0; controller && row < table->numberOfRows(); ++row) {
            if (table->viewAtRow(row) == entry()) {
                // An entry with a submenu opens it, as the pointer resting on it does.
                if (item && item->hasChildren()) {
                    controller->mouseEnteredRow(row);
                } else {
                    controller->tableViewDidClickedRow(row);
                }
                return;
            }
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
};

// The application as screen readers list it. Qt leaves popup windows out of its list, as
// a menu is reached through the control that opened it; a popup panel of controls (the
// user's popup, a filter or search panel) would then be on screen with nothing of it to
// read or press. Shown popups that are not menus come after the windows.
class VQX3AccessibleApplication : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(shownPanels().size()); }
    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows) {
            return QAccessibleApplication::child(index);
        }
        const QList<QWidget*> panels = shownPanels();
        return index - windows < panels.size() ? QAccessible::queryAccessibleInterface(panels.at(index - windows))
                                               : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || !child || !child->object() || !child->object()->isWidgetType()) {
            return window;
        }
        const int panel = int(shownPanels().indexOf(static_cast<QWidget*>(child->object())));
        return panel < 0 ? -1 : QAccessibleApplication::childCount() + panel;
    }

private:
    static QList<QWidget*> shownPanels() {
        QList<QWidget*> panels;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            // A combo box's list is a popup too, reached through its box.
            // A shown menu is listed too, so that a reader going down the tree finds it.
            if (widget->windowType() == Qt::Popup && widget->isVisible() &&
                !widget->inherits("QComboBoxPrivateContainer")) {
                panels << widget;
            }
        }
        return panels;
    }
};

QAccessibleInterface* toolkitButtonFactory(const QString& className, QObject* object) {
    if (object && object == qApp && className == QLatin1String("QApplication")) {
        return new VQX3AccessibleApplication;
    }
    if (!object || !object->isWidgetType()) {
        return nullptr;
    }
    if (object->property(MenuProperty).toBool()) {
        return new VQX3AccessibleButtonMenu(static_cast<QWidget*>(object));
    }
    if (object->property(MenuEntryProperty).toBool()) {
        if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            return new VQX3AccessibleButton(button, QAccessible::MenuItem);
        }
    }
    // Asked only for what Qt has no more particular interface for (its lists, tables
    // and text views have their own).
    if (className == QLatin1String("QScrollArea") || className == QLatin1String("QAbstractScrollArea")) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(object)) {
            return new VQX3AccessibleScrollArea(area);
        }
    }
    if (className == QLatin1String("VQX3HoverView")) {
        if (auto* view = qobject_cast<VQX3HoverView*>(object)) {
            return new VQX3AccessibleHoverView(view);
        }
    }
    if (className == QLatin1String("VQX3HoverButton")) {
        if (auto* button = qobject_cast<QAbstractButton*>(object)) {
            return new VQX3AccessibleButton(button);
        }
    }
    // Any other button that asks for it (a checkable menu entry whose check only shows
    // what its click started) is pressed and toggled as a click too.
    if (auto* button = qobject_cast<QAbstractButton*>(object);
        button && button->property("vqx3PressedAsClicked").toBool()) {
        return new VQX3AccessibleButton(button);
    }
    if (className == QLatin1String("QLabel") && object->property("vqx3ReadsTextAsValue").toBool()) {
        return new VQX3AccessibleValueLabel(static_cast<QLabel*>(object));
    }
    if (className == QLatin1String("VQX3TextLabel")) {
        if (auto* label = qobject_cast<VQX3TextLabel*>(object)) {
            return new VQX3AccessibleTextLabel(label);
        }
    }
    if (className == QLatin1String("VQX3MenuWindow")) {
        return new VQX3AccessibleMenuWindow(static_cast<QWidget*>(object));
    }
    if (className == QLatin1String("VQX3MenuItemView")) {
        if (auto* view = qobject_cast<VQX3MenuItemView*>(object)) {
            return new VQX3AccessibleMenuEntry(view);
        }
    }
    if (className == QLatin1String("VQX3ContinuousActionController")) {
        if (auto* control = qobject_cast<VQX3ContinuousActionController*>(object)) {
            return new VQX3AccessibleContinuousAction(control);
        }
    }
    if (className == QLatin1String("VQX3Switch")) {
        if (auto* control = qobject_cast<VQX3Switch*>(object)) {
            return new VQX3AccessibleSwitch(control);
        }
    }
    return nullptr;
}

} // namespace

void installButtonActions() {
    static const bool installed = [] {
        QAccessible::installFactory(&toolkitButtonFactory);
        return true;
    }();
    (void)installed;
    installKeyboardRules();
}

namespace {

// Moves a focus that Tab or Shift+Tab brought to a control out of sight on to the next
// control in that direction that can be seen.
class VQX3FocusRoad : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::FocusIn || !watched->isWidgetType()) {
            return false;
        }
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        auto* widget = static_cast<QWidget*>(watched);
        if ((reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason) || !isOutOfSight(widget)) {
            return false;
        }
        // A control faded out while idle may come back for the keyboard.
        QEvent reveal(keyboardRevealEventType());
        reveal.ignore();
        QCoreApplication::sendEvent(widget, &reveal);
        if (!isOutOfSight(widget)) {
            return false;
        }
        const bool forward = reason == Qt::TabFocusReason;
        QWidget* window = widget->window();
        QWidget* next = widget;
        // At most once round the chain.
        for (int guard = 0; guard < 10000; ++guard) {
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
            if (!next || next == widget) {
                return false;
            }
            if (next->window() == window && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled() &&
                next->isVisibleTo(window) && !next->focusProxy() && !isOutOfSight(next)) {
                next->setFocus(reason);
                return false;
            }
        }
        return false;
    }
};

} // namespace

void installKeyboardRules() {
    if (!qApp) {
        return;
    }
    static QPointer<QObject> road;
    if (!road) {
        road = new VQX3FocusRoad(qApp);
        VQX3ApplicationEvents::watch(road, {QEvent::FocusIn});
    }
}

QEvent::Type keyboardRevealEventType() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

bool isOutOfSight(const QWidget* control) {
    for (const QWidget* widget = control; widget; widget = widget->parentWidget()) {
        if (widget->width() <= 0 || widget->height() <= 0) {
            return true;
        }
        if (auto* fade = qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
            fade && fade->isEnabled() && fade->opacity() <= 0.0) {
            return true;
        }
        if (widget->isWindow()) {
            break;
        }
    }
    return false;
}

std::optional<int> secondsOfShownTime(const QString& text) {
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3) {
        return std::nullopt;
    }
    qint64 seconds = 0;
    for (int i = 0; i < parts.size(); ++i) {
        bool number = false;
        const int value = parts[i].toInt(&number);
        // Minutes and seconds after the first field are two digits below 60.
        if (!number || value < 0 || parts[i].isEmpty() || (i > 0 && (parts[i].size() != 2 || value > 59))) {
            return std::nullopt;
        }
        seconds = seconds * 60 + value;
    }
    if (seconds > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return int(seconds);
}

void nameWithValue(QWidget* label, const QString& name) {
    if (!qobject_cast<QLabel*>(label)) {
        return;
    }
    // Asked for before its interface is first made.
    forgetAccessibleInterface(label);
    label->setProperty("vqx3ReadsTextAsValue", true);
    label->setAccessibleName(name);
}

void readAsMenu(QWidget* panel, const QList<QAbstractButton*>& entries) {
    if (!panel) {
        return;
    }
    forgetAccessibleInterface(panel);
    panel->setProperty(MenuProperty, true);
    for (QAbstractButton* entry : entries) {
        forgetAccessibleInterface(entry);
        entry->setProperty(MenuEntryProperty, true);
    }
}

bool isClosingByKeys(const QWidget* window) { return window && window->property(ClosingByKeysProperty).toBool(); }

void closeWithKeys(QWidget* window) {
    if (!window || window->property("vqx3ClosesWithKeys").toBool()) {
        return;
    }
    window->setProperty("vqx3ClosesWithKeys", true);
    for (const QKeySequence& keys : {QKeySequence(Qt::Key_Escape), QKeySequence(QKeySequence::Close)}) {
        auto* shortcut = new QShortcut(keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, window, [guard = QPointer<QWidget>(window)] {
            if (guard) {
                guard->setProperty(ClosingByKeysProperty, true);
                guard->close();
                if (guard) {
                    guard->setProperty(ClosingByKeysProperty, false);
                }
            }
        });
    }
}

int ChildListInterface::childCount() const { return int(shownChildren().size()); }

QAccessibleInterface* ChildListInterface::child(int index) const {
    const QWidgetList children = shownChildren();
    return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
}

int ChildListInterface::indexOfChild(const QAccessibleInterface* child) const {
    return child && child->object() ? int(shownChildren().indexOf(qobject_cast<QWidget*>(child->object()))) : -1;
}

QAccessibleInterface* ChildListInterface::childAt(int x, int y) const {
    for (QWidget* child : shownChildren()) {
        if (child->isVisible() && QRect(child->mapToGlobal(QPoint(0, 0)), child->size()).contains(x, y)) {
            return QAccessible::queryAccessibleInterface(child);
        }
    }
    return nullptr;
}

void forgetAccessibleInterface(QObject* object) {
    if (!object) {
        return;
    }
    if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    }
}

QString nameForControl(const QString& title, const QString& tooltip) {
    const QString name = plainText(title);
    return name.isEmpty() ? plainText(tooltip) : name;
}

void setNameOfControl(QWidget* control, const QString& title, const QString& tooltip) {
    if (!control) {
        return;
    }
    const QString name = nameForControl(title, tooltip);
    if (control->accessibleName() != name) {
        control->setAccessibleName(name);
    }
}

void nameAfterToolTip(QWidget* control) {
    if (control && !control->findChild<VQX3AccessibilityToolTipFollower*>(QString(), Qt::FindDirectChildrenOnly)) {
        new VQX3AccessibilityToolTipFollower(control);
        setNameOfControl(control, QString(), control->toolTip());
    }
}

} // namespace VQX3Accessibility
