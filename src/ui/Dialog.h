#pragma once

#include "ui/DialogControls.h"
#include "ui/DialogTemplate.h"

#include <QDialog>

// A fixed-size modal dialog laid out from a template. Push buttons with the ids of OK (1) and
// Cancel (2) close it with that result.
class CDialog : public QDialog {
    Q_OBJECT

public:
    explicit CDialog(const DialogTemplate& tmpl, QWidget* parent = nullptr);
    ~CDialog() override;

    void EnsureCreated();
    QWidget* GetDlgItem(int id) const { return m_controls.Item(id); }

protected:
    // Runs once, right after the controls were created.
    virtual bool OnInitDialog();
    void showEvent(QShowEvent* event) override;

private:
    const DialogTemplate& m_template;
    DialogUnits m_units;
    DialogControls m_controls;
};
