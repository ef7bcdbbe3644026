#pragma once

#include "pages/HelpPage.h"
#include "pages/SessionPage.h"
#include "session/StatusText.h"
#include "session/Supervisor.h"
#include "ui/PropertySheet.h"

#include <QIcon>
#include <QLabel>
#include <QTimer>

#include <array>
#include <memory>
#include <optional>
#include <string>

class CSessionSettings;
class MapCatalog;
class QMenu;
namespace platform {
class ControlListener;
}

// The main window: the banner above the tabs "Session 1", "Session 2" and "Help Page", and "Quit".
class CTarnwickDlg final : public CPropertySheet {
    Q_OBJECT

public:
    // Gives each session page its title and record, session 1 first; binding a record loads it.
    // The help page shows `strHelpFileName` from the current directory.
    CTarnwickDlg(CSessionSettings& session1, CSessionSettings& session2, const MapCatalog& catalogEra1,
                 const MapCatalog& catalogEra2, const std::string& strHelpFileName, QWidget* parent = nullptr);
    ~CTarnwickDlg() override;

    CSessionPage& GetSessionPage1() { return m_pageSession1; }
    CSessionPage& GetSessionPage2() { return m_pageSession2; }

    // The window menu: "About Tarnwick...". The caller owns the menu.
    QMenu* CreateSystemMenu(QWidget* parent);
    void OnSysCommand(int nID);

    // For start-up, once the directory's lock is held: the servers an earlier Tarnwick left running here (it was
    // killed, or upgraded) are taken over and shown as running, so no tick starts a second copy.
    void AdoptRecordedServers();

    // The supervision tick: both sessions, whichever page is visible.
    void OnTimer();
    const QTimer& GetTimer() const { return m_timer; }
    // A child process has ended: both sessions note a server's end now, with its true run time; a restart
    // waits for the tick.
    void OnChildEnded();
    // True once Quit, the close box or a termination signal has begun to end the program.
    bool IsQuitting() const { return m_bQuitting; }

    // Serves `tarnwickd status|start N|stop N|...` from the directory's control channel while the window runs;
    // what a request does shows on its page as if the page's own button had been pressed.
    void ServeControl(platform::ControlListener& listener);

    // Quit and the close box end here. From then on no tick runs and nothing starts; an open box is closed.
    void done(int nResult) override;

protected:
    // Runs once, when the sheet is first shown.
    bool OnInitDialog();

    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The tab icons of both sessions, and the status line of the one on view.
    void UpdateServerStatus();
    void OnStopTimer();

private:
    // The INI file was too large to read at start-up: the defaults are in use and the file is left alone.
    bool IniTooLargeToRead() const;
    void ShowIniTooLarge();
    // The password file was refused (others may read it): the passwords are empty, and the operator is told why.
    void ShowSecretError();

    CSessionPage m_pageSession1;
    CSessionPage m_pageSession2;
    Supervisor m_supervisor;
    CHelpPage m_pageHelp;
    QLabel m_wndBanner;
    QIcon m_hIcon;
    QTimer m_timer;
    // While a server is being stopped: brings the buttons up to date as soon as it is gone.
    QTimer m_stopTimer;
    class ControlBinding;
    std::unique_ptr<ControlBinding> m_pControl;
    std::optional<int> m_quitResult; // the result Quit is waiting to close with, once every server is gone
    bool m_bInitialised = false;
    bool m_bQuitting = false;
    std::array<std::optional<StatusIcon>, 2> m_aShownIcons;
};
