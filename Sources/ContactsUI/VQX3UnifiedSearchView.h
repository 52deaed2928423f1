#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QProgressBar;
class QPushButton;
class VQX3HoverButton;
class VQX3ToggleButton;

inline const QString VQX3AutomationUnifiedSearchViewIdentifier =
    QStringLiteral("VQX3AutomationUnifiedSearchViewIdentifier");
inline const QString VQX3AutomationUnifiedSearchMainRowIdentifier =
    QStringLiteral("VQX3AutomationUnifiedSearchMainRowIdentifier");
inline const QString VQX3AutomationUnifiedSearchProgressIndicatorIdentifier =
    QStringLiteral("VQX3AutomationUnifiedSearchProgressIndicatorIdentifier");
inline const QString VQX3AutomationTabBarAudioButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarAudioButtonIdentifier");
inline const QString VQX3AutomationTabBarVideoButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarVideoButtonIdentifier");
inline const QString VQX3AutomationTabBarIMButtonIdentifier = QStringLiteral("VQX3AutomationTabBarIMButtonIdentifier");
inline const QString VQX3AutomationTabBarEnhancedSearchButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarEnhancedSearchButtonIdentifier");
inline const QString VQX3AutomationTabBarSearchLocationFieldIdentifier =
    QStringLiteral("VQX3AutomationTabBarSearchLocationFieldIdentifier");
// The main field's own clear button (the dial bar's field draws it).
inline const QString VQX3AutomationTabBarClearButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarClearButtonIdentifier");
inline const QString VQX3AutomationTabBarClearLocationButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarClearLocationButtonIdentifier");
inline const QString VQX3AutomationTabBarSearchDepartmentFieldIdentifier =
    QStringLiteral("VQX3AutomationTabBarSearchDepartmentFieldIdentifier");
inline const QString VQX3AutomationTabBarClearDepartmentButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarClearDepartmentButtonIdentifier");
inline const QString VQX3AutomationTabBarSearchRequestButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarSearchRequestButtonIdentifier");
inline const QString VQX3AutomationTabBarCancelButtonIdentifier =
    QStringLiteral("VQX3AutomationTabBarCancelButtonIdentifier");
inline const QString VQX3AutomationUnifiedSearchLocationRowIdentifier =
    QStringLiteral("VQX3AutomationUnifiedSearchLocationRowIdentifier");
inline const QString VQX3AutomationUnifiedSearchDepartmentRowIdentifier =
    QStringLiteral("VQX3AutomationUnifiedSearchDepartmentRowIdentifier");

// Which rows of the enhanced directory search are offered.
struct VQX3UnifiedSearchEnhancedConfiguration {
    bool hasName = false;
    bool hasLocation = false;
    bool hasDepartment = false;
    bool operator==(const VQX3UnifiedSearchEnhancedConfiguration&) const = default;
};

// The unified search field's view: the main row (the main field with the audio call,
// video call and IM buttons, the busy indicator and the enhanced-search toggle), the
// location and department rows that open below it, and the "Search" and "Cancel"
// buttons right of the rows. It holds no search logic; its controller wires every
// control. The main field is the dial bar's own, taken into the main row.
class VQX3UnifiedSearchView : public QWidget {
    Q_OBJECT
public:
    inline static const QString ClassName = QStringLiteral("VQX3UnifiedSearchView");
    static constexpr int RowHeight = 22;
    static constexpr int RowSpacing = 5;
    static constexpr int ButtonWidth = 22;

    // The controls a Tab walks through, in the order of a chain.
    enum class Control { MainField, LocationField, DepartmentField, SearchButton, CancelButton, Toggle };
    // The Tab order for a configuration: with the toggle on (the rows open) the fields
    // offered, "Search", "Cancel" and the toggle; with it off the main field, "Cancel"
    // and the toggle; the plain field (enhanced search off) only the main field and
    // the toggle.
    static QList<Control> focusChain(const VQX3UnifiedSearchEnhancedConfiguration& configuration, bool toggleOn,
                                     bool enhancedEnabled);
    // The height the shown rows need: one row at least.
    static int heightForConfiguration(const VQX3UnifiedSearchEnhancedConfiguration& configuration);

    explicit VQX3UnifiedSearchView(QWidget* parent = nullptr);
    // Takes the main field into the main row (or only drives it, when it must stay where
    // it is); its own placeholder is the plain form's.
    void setSearchTextField(QLineEdit* field, bool embed);

    QLineEdit* searchTextField() const { return m_searchTextField; }
    QLineEdit* searchLocationTextField() const { return m_searchLocationTextField; }
    QLineEdit* searchDepartmentTextField() const { return m_searchDepartmentTextField; }
    VQX3HoverButton* callAudioButton() const { return m_callAudioButton; }
    VQX3HoverButton* callVideoButton() const { return m_callVideoButton; }
    VQX3HoverButton* imButton() const { return m_imButton; }
    VQX3HoverButton* clearLocationButton() const { return m_clearLocationButton; }
    VQX3HoverButton* clearDepartmentButton() const { return m_clearDepartmentButton; }
    VQX3HoverButton* searchLocationButton() const { return m_searchLocationButton; }
    VQX3HoverButton* searchDepartmentButton() const { return m_searchDepartmentButton; }
    // The width a control of the main row that shows and hides by its width (the call,
    // video and message buttons, the toggle) is given by the row: set, it asks the row
    // to lay itself out, which then resizes and moves the control at once (a fixed
    // width would resize it first, then the row move it). Other controls take it as
    // their fixed width.
    static void setRowWidth(QWidget* control, int width);
    static int rowWidth(const QWidget* control);
    // Set on the view's controls that draw themselves at their content opacity
    // (VQX3ContentOpacity) and so fade without an opacity effect.
    inline static constexpr char DrawsAtContentOpacityProperty[] = "VQX3DrawsAtContentOpacity";
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* searchRequestButton() const { return m_searchRequestButton; }
    VQX3ToggleButton* enhancedSearchButton() const { return m_enhancedSearchButton; }
    VQX3ToggleButton* locationEnhancedSearchButton() const { return m_locationEnhancedSearchButton; }
    VQX3ToggleButton* departmentEnhancedSearchButton() const { return m_departmentEnhancedSearchButton; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }
    QWidget* searchFieldContainer() const { return m_searchFieldContainer; }
    QWidget* searchLocationFieldContainer() const { return m_searchLocationFieldContainer; }
    QWidget* searchDepartmentFieldContainer() const { return m_searchDepartmentFieldContainer; }
    VQX3UnifiedSearchEnhancedConfiguration configuration() const { return m_configuration; }

    // Shows the rows, placeholder, tooltip and Tab order of the configuration; with a
    // delay (seconds) the rows change then, and the toggle waits disabled till then.
    void configureWithEnhancedSearch(const VQX3UnifiedSearchEnhancedConfiguration& configuration, double delay = 0);
    void configureFocusChainEnhancedSearchEnable(const VQX3UnifiedSearchEnhancedConfiguration& configuration);
    void configureFocusChainEnhancedSearchDisable();
    void updateTextFieldsToolTip();
    void setPlaceholderTitle(const QString& title);
    int preferredEnhancedSearchHeight() const;

signals:
    // The rows shown changed (the host sizes itself to preferredEnhancedSearchHeight).
    void rowsChanged();

private:
    void buildMainRow();
    void buildFilterRows();
    void buildButtonColumn(QGridLayout* grid);
    QWidget* control(Control which) const;
    void applyFocusChain(const QList<Control>& chain);

    QPointer<QLineEdit> m_searchTextField;
    QLineEdit* m_searchLocationTextField = nullptr;
    QLineEdit* m_searchDepartmentTextField = nullptr;
    VQX3HoverButton* m_searchLocationButton = nullptr;
    VQX3HoverButton* m_searchDepartmentButton = nullptr;
    VQX3HoverButton* m_callAudioButton = nullptr;
    VQX3HoverButton* m_callVideoButton = nullptr;
    VQX3HoverButton* m_imButton = nullptr;
    VQX3HoverButton* m_clearLocationButton = nullptr;
    VQX3HoverButton* m_clearDepartmentButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_searchRequestButton = nullptr;
    VQX3ToggleButton* m_enhancedSearchButton = nullptr;
    VQX3ToggleButton* m_locationEnhancedSearchButton = nullptr;
    VQX3ToggleButton* m_departmentEnhancedSearchButton = nullptr;
    QProgressBar* m_progressIndicator = nullptr;
    QWidget* m_searchFieldContainer = nullptr;
    QWidget* m_searchLocationFieldContainer = nullptr;
    QWidget* m_searchDepartmentFieldContainer = nullptr;
    VQX3UnifiedSearchEnhancedConfiguration m_configuration;
    QString m_placeHolderString;
    QString m_plainPlaceholder;
    QHBoxLayout* m_mainRowLayout = nullptr;
};
