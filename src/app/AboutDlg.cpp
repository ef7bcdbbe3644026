/*
 * Builds the About box from its dialog template, then fills in the icon label and the
 * working-folder text before letting the base class finish initialising.
 */
#include "app/AboutDlg.h"

#include "platform/CurrentDirectory.h"
#include "res/DialogTemplates.h"
#include "res/Images.h"
#include "res/Resource.h"
#include "ui/TextView.h"

#include <QLabel>

#include <algorithm>

CAboutDlg::CAboutDlg(QWidget* parent) : CDialog(AboutBoxTemplate(), parent) {
    setObjectName(QStringLiteral("aboutBox"));
}

bool CAboutDlg::OnInitDialog() {
    if (auto* icon = findChild<QLabel*>(QStringLiteral("iconAbout"))) {
        const int side = std::min(icon->width(), icon->height());
        // The icon takes the largest of 48, 32 or 16 that fits the label's shorter side: a 40×60
        // label gives side 40, so 32.
        const int size = side >= 48 ? 48 : side >= 32 ? 32 : 16;
        icon->setPixmap(LoadAppIcon().pixmap(size, size));
    }
    if (auto* folder = qobject_cast<CTextView*>(GetDlgItem(IDC_WORKING_FOLDER)))
        folder->setText(QString::fromStdString(platform::CurrentDirectory()));
    return CDialog::OnInitDialog();
}
