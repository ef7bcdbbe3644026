#include "app/TarnwickDlg.h"

#include "app/AboutDlg.h"
#include "pages/StatusIcons.h"
#include "platform/ControlChannel.h"
#include "res/Images.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "session/ControlCommands.h"
#include "session/SessionSettings.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QSocketNotifier>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <array>

// The window as a control request sees it: each session through its page's own session core, whose view is the
// page, so a start's error shows in the page's box and Stop clears its check box.
class CTarnwickDlg::ControlBinding final : public ControlTarget {
public:
    ControlBinding(CTarnwickDlg& dlg, platform::ControlListener& listener)
        : m_dlg(dlg), m_listener(listener), m_notifier(static_cast<qintptr>(listener.Handle()), QSocketNotifier::Read) {
        QObject::connect(&m_notifier, &QSocketNotifier::activated, &dlg, [this] { Serve(); });
    }

    Session& GetSession(int index) override { return Page(index).GetSession(); }
    StartResult Start(int index) override {
        const StartResult result = Page(index).GetSession().Start();
        m_dlg.UpdateServerStatus();
        return result;
    }
    void Stop(int index) override {
        Page(index).GetSession().Stop();
        m_dlg.UpdateServerStatus();
    }
    // The pages hold what the operator may be editing; reading the file over it would lose that.
    void Reload() override {}
    void Quit() override {
        // After the answer has gone out, as if Quit had been pressed.
        QTimer::singleShot(0, &m_dlg, [dlg = &m_dlg] {
            if (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            dlg->GetOkButton()->click();
        });
    }
    ControlCommands& Commands() { return m_commands; }

private:
    CSessionPage& Page(int index) { return index == 1 ? m_dlg.m_pageSession1 : m_dlg.m_pageSession2; }
    void Serve() {
        // A start's error box runs its own event loop: no second request is taken in the middle of this one.
        m_notifier.setEnabled(false);
        m_listener.Serve([this](const std::string& request) {
            if (request == "reload")
                return std::string("error\nthe window keeps its settings on its pages: change them there, or quit "
                                   "it and run tarnwickd\n");
            if (m_dlg.IsQuitting() && request.rfind("status", 0) != 0)
                return std::string("error\nthe window is quitting\n");
            return m_commands.Answer(request);
        });
        m_notifier.setEnabled(true);
    }

    CTarnwickDlg& m_dlg;
    platform::ControlListener& m_listener;
    QSocketNotifier m_notifier;
    ControlCommands m_commands{*this};
};

void CTarnwickDlg::ServeControl(platform::ControlListener& listener) {
    m_pControl = std::make_unique<ControlBinding>(*this, listener);
}

CTarnwickDlg::CTarnwickDlg(CSessionSettings& session1, CSessionSettings& session2, const MapCatalog& catalogEra1,
                           const MapCatalog& catalogEra2, const std::string& strHelpFileName, QWidget* parent)
    : CPropertySheet(LoadResourceString(IDS_MAIN_CAPTION), parent, 0), m_pageSession1(catalogEra1, catalogEra2),
      m_pageSession2(catalogEra1, catalogEra2), m_supervisor(m_pageSession1.GetSession(), m_pageSession2.GetSession()),
      m_pageHelp(strHelpFileName), m_hIcon(LoadAppIcon()) {
    setObjectName(QStringLiteral("mainSheet"));
    setWindowIcon(m_hIcon);
    // The program's main window: it can be minimised and maximised; the pages grow with it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);

    m_pageSession1.setObjectName(QStringLiteral("m_pageSession1"));
    m_pageSession1.SetPageTitle(LoadResourceString(IDS_SESSION1));
    m_pageSession1.SetSettings(&session1);
    AddPage(&m_pageSession1);

    m_pageSession2.setObjectName(QStringLiteral("m_pageSession2"));
    m_pageSession2.SetPageTitle(LoadResourceString(IDS_SESSION2));
    m_pageSession2.SetSettings(&session2);
    AddPage(&m_pageSession2);

    m_pageHelp.setObjectName(QStringLiteral("m_pageHelp"));
    // An installed program keeps its help document in <prefix>/share/tarnwick, beside <prefix>/bin.
    m_pageHelp.SetInstalledCopyDirectory(
        QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tarnwick")).toStdString());
    AddPage(&m_pageHelp);

    // The banner spans the window; the bitmap sits at its left on its own colour.
    m_wndBanner.setObjectName(QStringLiteral("m_wndBanner"));
    m_wndBanner.setPixmap(LoadBanner());
    m_wndBanner.setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_wndBanner.setFixedHeight(m_wndBanner.pixmap().height());
    m_wndBanner.setMinimumWidth(m_wndBanner.pixmap().width());
    m_wndBanner.setAutoFillBackground(true);
    QPalette palette = m_wndBanner.palette();
    palette.setColor(QPalette::Window, BannerFillColor());
    m_wndBanner.setPalette(palette);
    GetHeaderLayout()->addWidget(&m_wndBanner);

    GetOkButton()->setText(tr("Quit"));
    GetOkButton()->setObjectName(QStringLiteral("btnQuit"));

    connect(&m_timer, &QTimer::timeout, this, &CTarnwickDlg::OnTimer);
    m_stopTimer.setInterval(50);
    connect(&m_stopTimer, &QTimer::timeout, this, &CTarnwickDlg::OnStopTimer);
    for (CSessionPage* page : {&m_pageSession1, &m_pageSession2})
        connect(page, &CSessionPage::serverStatusChanged, this, &CTarnwickDlg::UpdateServerStatus);
    UpdateServerStatus();

    // F1 shows the help tab, the last one, from whichever control has the focus.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] { SetActivePage(GetPageCount() - 1); });
}

CTarnwickDlg::~CTarnwickDlg() {
    DetachPages();
}

// The one supervision timer, armed once with session 1's period; a changed APP_CHECK_TIME counts from the next run.
bool CTarnwickDlg::OnInitDialog() {
    if (m_bQuitting)
        return true;
    if (m_pageSession1.GetSettings() != nullptr)
        m_timer.start(m_supervisor.GetPeriodMs());
    // Posted, so that the box stands over the window once it is shown.
    if (IniTooLargeToRead())
        QTimer::singleShot(0, this, &CTarnwickDlg::ShowIniTooLarge);
    QTimer::singleShot(0, this, &CTarnwickDlg::ShowSecretError);
    return true;
}

void CTarnwickDlg::AdoptRecordedServers() {
    m_supervisor.AdoptRecordedServers();
    UpdateServerStatus();
}

bool CTarnwickDlg::IniTooLargeToRead() const {
    for (const CSessionSettings* settings : {m_pageSession1.GetSettings(), m_pageSession2.GetSettings()}) {
        if (settings != nullptr && settings->IsIniTooLarge())
            return true;
    }
    return false;
}

// Both records read the one file, so the operator is told once where it is.
void CTarnwickDlg::ShowIniTooLarge() {
    const CSessionSettings* settings = m_pageSession1.GetSettings();
    if (m_bQuitting || settings == nullptr)
        return;
    CMessageBox::ShowError(this, LoadResourceString(IDS_ERROR_CAPTION),
                           LoadResourceString(IDS_INI_TOO_LARGE) + QLatin1Char('\n') +
                               QString::fromLocal8Bit(settings->GetIniPath()));
}

// Both records read the one file, so it is said once, and no tick says it again for either session. The text
// names the file and why, never a password, and how to go on.
void CTarnwickDlg::ShowSecretError() {
    if (m_bQuitting)
        return;
    std::string error;
    bool bUnknown = false;
    for (CSessionPage* page : {&m_pageSession1, &m_pageSession2}) {
        const CSessionSettings* settings = page->GetSettings();
        if (settings == nullptr || settings->GetSecretError().empty())
            continue;
        error = settings->GetSecretError();
        if (!settings->IsPasswordKnown()) {
            bUnknown = true;
            StartResult failure;
            failure.outcome = StartOutcome::PasswordUnknown;
            failure.reason = error;
            page->GetSession().NoteFailureShown(failure);
        }
    }
    if (error.empty())
        return;
    QString text = QString::fromStdString(error);
    if (bUnknown)
        text += QStringLiteral("\nNo session is started until the file is mended (or removed, for no password), or "
                               "until its password is typed again and Start is pressed.");
    CMessageBox::ShowError(this, LoadResourceString(IDS_ERROR_CAPTION), text);
}

void CTarnwickDlg::showEvent(QShowEvent* event) {
    CPropertySheet::showEvent(event);
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
}

QMenu* CTarnwickDlg::CreateSystemMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("systemMenu"));
    // A context menu is opened by the mouse: the item reads as its name, without the string's mnemonic.
    if (const QString about = LoadResourceString(IDS_ABOUTBOX).remove(QLatin1Char('&')); !about.isEmpty())
        menu->addAction(about, this, [this] { OnSysCommand(IDM_ABOUTBOX); });
    return menu;
}

void CTarnwickDlg::OnSysCommand(int nID) {
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about(this);
        about.exec();
    }
}

// A box open when quitting begins runs a loop of its own below the sheet's: it must end, and the tick that
// opened it must not go on to open the next one, or the program waits on a box nobody sees.
// Quitting asks every server to end and waits for them all at once, the window still answering; asked to quit
// again meanwhile, it closes at once and what is left is killed on the way out.
void CTarnwickDlg::done(int nResult) {
    if (!m_bQuitting) {
        m_bQuitting = true;
        m_timer.stop();
        m_supervisor.BeginShutdown();
        for (int guard = 0; guard < 64; ++guard) {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == this)
                break;
            modal->close();
        }
        UpdateServerStatus();
        if (m_supervisor.IsStopping()) {
            m_quitResult = nResult;
            m_stopTimer.start();
            return;
        }
    }
    m_stopTimer.stop();
    CPropertySheet::done(nResult);
}

void CTarnwickDlg::OnStopTimer() {
    m_supervisor.ContinueStops();
    if (m_pControl != nullptr && !m_bQuitting)
        m_pControl->Commands().ContinueRestarts();
    UpdateServerStatus();
    if (m_supervisor.IsStopping())
        return;
    m_stopTimer.stop();
    if (m_quitResult)
        CPropertySheet::done(*m_quitResult);
}

void CTarnwickDlg::OnTimer() {
    if (m_bQuitting)
        return;
    // The pages pass on what changed (serverStatusChanged); a tick with no news touches no control.
    m_supervisor.Tick();
}

void CTarnwickDlg::OnChildEnded() {
    if (!m_bQuitting)
        m_supervisor.NoteEnds();
}

void CTarnwickDlg::UpdateServerStatus() {
    if (m_supervisor.IsStopping() && !m_stopTimer.isActive())
        m_stopTimer.start();
    const std::array<CSessionPage*, 2> pages{&m_pageSession1, &m_pageSession2};
    for (int index = 0; index < 2; ++index) {
        CSessionPage& page = *pages[index];
        if (index == GetActiveIndex())
            page.ShowServerStatus();
        const StatusIcon icon = page.GetStatusIcon();
        if (m_aShownIcons[index] != icon) {
            m_aShownIcons[index] = icon;
            GetTabControl()->setTabIcon(index, LoadStatusIcon(icon));
        }
        // The picture alone says nothing to a screen reader or a colour-blind eye.
        GetTabControl()->setTabToolTip(
            index, QString::fromStdString(
                       StatusText(page.GetSettings() != nullptr ? page.GetSettings()->GetStatus() : ServerStatus{})));
    }
}

// The window menu opens from the banner and anywhere on the tab row, not from the pages' own controls.
void CTarnwickDlg::contextMenuEvent(QContextMenuEvent* event) {
    QWidget* target = childAt(mapFromGlobal(event->globalPos()));
    QTabWidget* tabs = GetTabControl();
    QTabBar* tabBar = tabs->tabBar();
    // Beside the last tab the row belongs to the tab control itself.
    const int rowY = tabs->mapFromGlobal(event->globalPos()).y();
    const bool onTabRow = target == tabBar || tabBar->isAncestorOf(target) ||
                          (target == tabs && rowY >= tabBar->geometry().top() && rowY <= tabBar->geometry().bottom());
    if (target != &m_wndBanner && !onTabRow) {
        event->ignore();
        return;
    }
    QMenu* menu = CreateSystemMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (menu->isEmpty())
        menu->deleteLater();
    else
        menu->popup(event->globalPos());
}

// Escape would end the sheet, and with it every server; only Quit and the close box do that.
void CTarnwickDlg::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }

    CPropertySheet::keyPressEvent(event);
}
