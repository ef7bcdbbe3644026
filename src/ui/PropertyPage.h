#pragma once

#include "ui/DialogControls.h"
#include "ui/DialogTemplate.h"

#include <QString>
#include <QWidget>

#include <string>

class CPropertyPage;
class QButtonGroup;

// Direction and target of one data exchange between a page's members and its controls.
class CDataExchange final {
public:
    CDataExchange(CPropertyPage& page, bool bSaveAndValidate) : m_page(page), m_bSaveAndValidate(bSaveAndValidate) {}

    CPropertyPage& m_page;
    const bool m_bSaveAndValidate; // true: controls -> members; false: members -> controls
};

// One tab of a property sheet, laid out from a dialog template. Its controls are created, and
// OnInitDialog runs, the first time the page is shown or EnsureCreated is called, never before.
class CPropertyPage : public QWidget {
    Q_OBJECT

public:
    explicit CPropertyPage(const DialogTemplate& tmpl, QWidget* parent = nullptr);
    ~CPropertyPage() override;

    // The tab title: the template's caption until SetTitle gives the page its own.
    QString GetTitle() const;
    void SetTitle(const QString& title);

    // Creates the controls and runs the data exchange into them and OnInitDialog, once.
    void EnsureCreated();
    bool IsCreated() const { return m_controls.IsCreated(); }

    // The sheet calls these when the page becomes the current tab / stops being it.
    virtual bool OnSetActive();
    virtual bool OnKillActive();

    // Runs DoDataExchange; false before the controls exist.
    bool UpdateData(bool bSaveAndValidate = true);

    // Controls by id; null before creation or for an unknown id.
    QWidget* GetDlgItem(int id) const { return m_controls.Item(id); }
    template <class T> T* GetDlgItemAs(int id) const { return qobject_cast<T*>(GetDlgItem(id)); }
    QButtonGroup* GetButtonGroup(int group) const { return m_controls.Group(group); }
    // The control made from a template row (counted from 0); null before creation.
    QWidget* GetControlAtRow(std::size_t row) const { return m_controls.ItemAtRow(row); }

    // Each helper does nothing (or gives an empty / false answer) for a missing control.
    void SetItemText(int id, const QString& text);
    QString GetItemText(int id) const;
    void EnableDlgItem(int id, bool bEnable = true);
    bool IsDlgItemEnabled(int id) const;
    void ShowDlgItem(int id, bool bShow = true);
    void CheckDlgButton(int id, bool bCheck);
    bool IsDlgButtonChecked(int id) const;

    // The page's dialog units in pixels, from its font and template.
    const DialogUnits& GetDialogUnits() const { return m_units; }

    // Places the controls for the page's width and their texts (ControlStyle::kStretchWidth, kGrowToText). Runs
    // by itself on a resize and when a text changes; a page calls it to have a new text laid out at once.
    void UpdateLayout();

    // The template's size, taller by what texts that grow to their lines have added.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Binds control members and moves values between members and controls.
    virtual void DoDataExchange(CDataExchange& dx);
    // Runs once, right after the controls were created and filled by DoDataExchange.
    virtual bool OnInitDialog();

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    bool GrowsToText(int id) const;

    const DialogTemplate& m_template;
    QString m_strTitle;
    bool m_bUseTitle = false;
    DialogUnits m_units;
    DialogControls m_controls;
    int m_nGrownHeight = 0; // what texts that grow to their lines add to the template's height
};

// Binds a control member to its control, the first time a data exchange runs.
template <class T> void DDX_Control(CDataExchange& dx, int id, T*& rControl) {
    if (rControl == nullptr)
        rControl = dx.m_page.GetDlgItemAs<T>(id);
}

// Moves a text between a member and the control's text.
void DDX_Text(CDataExchange& dx, int id, std::string& value);
