#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;
class VQX3AlertHandler;
class VQX3CallSessionManager;

// What the conversation pane reads of the rest of the program: how a file is chosen (a
// window-modal file dialog) and what the call buttons follow (the call engine's gates
// over the given call sessions), and where the pane's alerts are shown (the session's
// alert presenter, handed in by whoever makes the environment).
// These answers are the program's own; the messaging install makes one and hands it to
// the conversation windows, panes, menus and lists it makes (a test hands its own).
class VQX3ConversationViewEnvironment {
public:
    // Whether calls may be made at all (the buttons show only then) and whether an
    // audio or a video call can start now.
    struct CallAvailability {
        bool callingAllowed = false;
        bool audioCallCanBeStarted = false;
        bool videoCallCanBeStarted = false;
        // Calls go through the other phone: video is off then.
        bool otherPhoneActivated = false;
    };

    explicit VQX3ConversationViewEnvironment(VQX3AlertHandler& alerts) : m_alerts(alerts) {}
    virtual ~VQX3ConversationViewEnvironment() = default;
    // Where the pane, its drops and its attachments show their alerts.
    VQX3AlertHandler& alerts() const { return m_alerts; }
    // Asks for a file for the named conversation; the answer is the chosen path, or
    // empty when the user gave up.
    // Items the chooser does not offer are shown dimmed (see shouldEnableURL).
    virtual void chooseFile(QWidget* parent, const QString& conversationName, bool richContentAllowed,
                            std::function<void(const QString& path)> chosen);
    // Whether the file chooser offers the item: never a program; a folder only when its
    // name has no extension (a plain folder opens, a package does not); without rich
    // content only a file that is neither a picture, a video nor a sound.
    static bool shouldEnableURL(const QString& path, bool richContentAllowed);
    // Over the given call sessions and their session's video gates.
    virtual CallAvailability callAvailability(const std::shared_ptr<VQX3CallSessionManager>& sessions);

private:
    VQX3AlertHandler& m_alerts;
};
