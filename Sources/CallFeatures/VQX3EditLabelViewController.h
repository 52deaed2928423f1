#pragma once

#include "VQX3CallFeatureSheet.h"

#include <QPointer>

#include <memory>
#include <optional>

class QLineEdit;

// The sheet's own identifier: alerts raised while it is up find it and not the main
// window.
inline const QString VQX3EditLabelWindowIdentifier = QStringLiteral("VQX3EditLabelWindowIdentifier");

// An object whose label can be edited in the edit-label sheet. It supplies the texts,
// the limit and the captions, may refuse a label, and receives the result of OK.
class VQX3EditLabelDelegate {
public:
    virtual ~VQX3EditLabelDelegate() = default;

    // The current label; a change is measured against it.
    virtual QString title() const = 0;
    // A null text gives the default title of the sheet.
    virtual QString titleForEditSheet() const = 0;
    // The current second text; a null text leaves the second field empty.
    virtual QString subtitle() const = 0;
    // Whether the second text may be changed; without it the second row is hidden.
    virtual bool isSubtitleEditable() const = 0;
    // Maximum label length in UTF-16 code units; none means no limit.
    virtual std::optional<int> titleCharactersLimit() const = 0;
    virtual void updateFeatureItemWithTitle(const QString& title, const QString& subtitle) = 0;

    // Null texts give the sheet's defaults.
    virtual QString titleLabelText() const { return {}; }
    virtual QString titleCharactersLimitMessage() const { return {}; }
    virtual QString confirmButtonText() const { return {}; }
    virtual QString cancelButtonText() const { return {}; }
    // Whether the label may be saved; a message set here is shown in the header.
    virtual bool validateTitle(const QString& title, QString& errorMessage) {
        Q_UNUSED(title);
        Q_UNUSED(errorMessage);
        return true;
    }
};

// The general label editor: a window-modal sheet with a label field and an optional
// second field over any object that adopts VQX3EditLabelDelegate. It closes itself on
// OK and Cancel.
class VQX3EditLabelViewController : public VQX3CallFeatureSheet {
    Q_OBJECT
public:
    VQX3EditLabelViewController(const std::shared_ptr<VQX3EditLabelDelegate>& delegate, QWidget* host);

    std::shared_ptr<VQX3EditLabelDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<VQX3EditLabelDelegate>& delegate) { m_delegate = delegate; }

    QLineEdit* labelTextView() const { return m_label; }
    QLineEdit* numberTextView() const { return m_number; }
    // The warning shown in the header; null while the header shows the title.
    QString headerAlertText() const { return m_alertText; }

    void showHeaderAlertWithText(const QString& text);
    void showNormalHeader();

protected:
    void apply() override;

private:
    void textDidChange();
    void updateTooltip();

    std::weak_ptr<VQX3EditLabelDelegate> m_delegate;
    QLineEdit* m_label = nullptr;
    QLineEdit* m_number = nullptr;
    QString m_sheetTitle;
    QString m_alertText;
};

// Opens the edit-label sheet over a host window for other subsystems.
class VQX3EditLabelHelper {
public:
    VQX3EditLabelHelper() = delete;

    // The host is the given window or else the active window; without one nothing
    // opens and null comes back. With the background flag a VQX3BaseWindow host is
    // dimmed until the sheet ends. The sheet always hangs from its host, centred or not.
    static VQX3EditLabelViewController* editLabelForItem(const std::shared_ptr<VQX3EditLabelDelegate>& item,
                                                         QWidget* window, bool centered, bool background);
    static VQX3EditLabelViewController* editLabelForItem(const std::shared_ptr<VQX3EditLabelDelegate>& item,
                                                         QWidget* window) {
        return editLabelForItem(item, window, false, false);
    }
};
