#pragma once

#include <memory>

class QWidget;
class VQX3MainWindowSession;
class VQX3NavigationController;

// The main window's dial bar over the content: the call controls' view, made for this
// window by their library; where it shows (the full client, and a meeting-only client
// with a cloud account), its search ended at a tab switch, and which of its optional
// buttons the tab shown wants.
class VQX3MainWindowDialBar {
public:
    // The session (non-null) answers the client's mode and cloud account.
    explicit VQX3MainWindowDialBar(std::shared_ptr<VQX3MainWindowSession> session) : m_session(std::move(session)) {}
    // Makes the bar, once, as the window is composed.
    void makeDialBarViewController();
    QWidget* dialBarViewController() const { return m_dialBarViewController; }
    // Gives the content navigation the bar, or none where the client's mode has none.
    void updateDialBarViewController(VQX3NavigationController* navigation);
    // A tab switch ends the dial bar's search first.
    void cancelDialBarSearch();
    // Which of the dial bar's optional buttons the tab shown wants: the history's owner
    // filter and the add-contact button.
    void updateDialBarButtons(bool filterButtonVisible, bool addButtonVisible);

private:
    const std::shared_ptr<VQX3MainWindowSession> m_session;
    QWidget* m_dialBarViewController = nullptr;
};
