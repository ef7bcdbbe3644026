#pragma once

#include "ui/Dialog.h"

// "About Tarnwick": the application icon, the version, the year notice, the folder Tarnwick works in, and OK.
class CAboutDlg final : public CDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
