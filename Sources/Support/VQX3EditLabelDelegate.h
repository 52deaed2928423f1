#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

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

// The way the layers below the call features open the edit-label sheet: the
// application installs the opener at launch. Without one nothing opens.
namespace VQX3EditLabelSheet {

// Item, host window (null: the active window), centred flag, background flag; true
// when a sheet opened.
using Opener = std::function<bool(const std::shared_ptr<VQX3EditLabelDelegate>& item, QWidget* window, bool centered,
                                  bool background)>;

void setOpener(Opener opener);
// The main window for the sheets that open over it, found by the application (which
// installs it with the opener); null without one.
using MainWindowFinder = std::function<QWidget*()>;
void setMainWindowFinder(MainWindowFinder finder);
QWidget* mainWindow();
bool editLabelForItem(const std::shared_ptr<VQX3EditLabelDelegate>& item, QWidget* window, bool centered,
                      bool background);
inline bool editLabelForItem(const std::shared_ptr<VQX3EditLabelDelegate>& item, QWidget* window) {
    return editLabelForItem(item, window, false, false);
}

} // namespace VQX3EditLabelSheet
