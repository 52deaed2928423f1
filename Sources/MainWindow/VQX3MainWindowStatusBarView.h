#pragma once

#include <QWidget>

#include <functional>

inline const QString VQX3AutomationMainWindowStatusBarViewIdentifier =
    QStringLiteral("VQX3AutomationMainWindowStatusBarViewIdentifier");
inline const QString VQX3AutomationMainWindowStatusBarViewStatusNoteIdentifier =
    QStringLiteral("VQX3AutomationMainWindowStatusBarViewStatusNoteIdentifier");
inline const QString VQX3AutomationStatusBarChangeButtonIdentifier =
    QStringLiteral("VQX3AutomationStatusBarChangeButtonIdentifier");
inline const QString VQX3AutomationStatusBarCloseButtonIdentifier =
    QStringLiteral("VQX3AutomationStatusBarCloseButtonIdentifier");

class VQX3HoverButton;
class VQX3ImageView;
class VQX3WrappingTextField;

// The status strip: the own presence image, the quoted personal note, "Change" and a
// close button.
class VQX3MainWindowStatusBarView : public QWidget {
    Q_OBJECT
public:
    // The strip's outer margins and the space between its parts.
    static constexpr int ButtonMargins = 8;
    static constexpr int ButtonSpacing = 8;
    explicit VQX3MainWindowStatusBarView(QWidget* parent = nullptr);
    VQX3ImageView* statusImage() const { return m_statusImage; }
    VQX3WrappingTextField* statusNote() const { return m_statusNote; }
    VQX3HoverButton* changeButton() const { return m_changeButton; }
    VQX3HoverButton* closeButton() const { return m_closeButton; }
    void setStringNote(const QString& note);
    // A press outside the buttons (after the widget's own handling).
    std::function<void()> onMouseDown;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    VQX3ImageView* m_statusImage = nullptr;
    VQX3WrappingTextField* m_statusNote = nullptr;
    VQX3HoverButton* m_changeButton = nullptr;
    VQX3HoverButton* m_closeButton = nullptr;
};
