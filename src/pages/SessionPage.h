#pragma once

#include "session/Rotation.h"
#include "session/Session.h"
#include "session/SessionOptions.h"
#include "session/SessionView.h"
#include "ui/PropertyPage.h"

#include <QString>

#include <array>
#include <string>

class CSessionSettings;
class MapCatalog;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
enum class StatusIcon;
class CTextView;

// The tab through which the operator edits one session, builds its map rotation and starts or
// stops its server. It binds its controls to the session core, which decides every rule; the bodies are
// spread over SessionPage*.cpp by concern.
class CSessionPage final : public CPropertyPage, private SessionView {
    Q_OBJECT

public:
    static constexpr int MAX_SELECTED_MAPS = Rotation::kMaxMaps;

    // Slider ranges: (maximum, minimum).
    static constexpr int kMaxPlayersMax = options::kMaxPlayersMax, kMaxPlayersMin = options::kMaxPlayersMin;
    static constexpr int kAIUnitsMax = options::kAIUnitsMax, kAIUnitsMin = options::kAIUnitsMin;
    static constexpr int kStartPlayersMax = options::kStartPlayersMax, kStartPlayersMin = options::kStartPlayersMin;

    using TicketPair = Rotation::Tickets;

    // The catalogues are read, never changed, and must outlive the page.
    CSessionPage(const MapCatalog& catalogEra1, const MapCatalog& catalogEra2, QWidget* parent = nullptr);
    ~CSessionPage() override;

    // Called by the sheet before the page is shown. SetSettings loads the record from the INI file.
    void SetPageTitle(const QString& title);
    void SetSettings(CSessionSettings* pSettings);
    CSessionSettings* GetSettings() const { return m_session.GetRecord(); }
    Session& GetSession() { return m_session; }

    bool OnSetActive() override;

    // The error box of the page: error icon, one OK button, the program's error caption.
    // Goes through CMessageBox, so tests can record it instead of waiting on a modal window.
    void ShowErrorMessage(const QString& text);

    // Start and Stop, also run by the supervision tick.
    void OnStart();
    void OnStop();
    void OnAutoRestart();
    // Running: Start disabled, Stop enabled; stopped: the reverse.
    void SetRunningState(bool bRunning);
    // The status line: what the server is doing, or why it last ended. Brought up to date at Start, Stop,
    // every tick and whenever the page is shown.
    void ShowServerStatus();
    StatusIcon GetStatusIcon() const;

    // True while an error box of Start waits for the operator.
    bool IsStartMessageOpen() const { return m_session.IsErrorWaiting(); }

    // Gameplay options.
    void OnHScroll();
    void OnUpdateSpawnInvincibility();
    // Copies every option control (password through bandwidth) into the record.
    void ReadControlsIntoRecord();

    // Map rotation.
    void OnEra1();
    void OnEra2();
    void OnAdd();
    void OnAddAll();
    void OnDelete();
    void OnDeleteAll();
    void OnSelChangeAvailable();
    void OnSelChangeSelected();
    void OnUpdateSide1Tickets();
    void OnUpdateSide2Tickets();
    bool AddCatalogRow(int row);
    bool RemoveSelectedAt(int index);
    // Rebuilds the record's m_strMaps and m_strMapArgs from the selected list.
    void RebuildMapStrings();

    // The era whose maps the available list offers.
    MapEra GetEra() const { return m_session.GetRotation().GetEra(); }
    const std::array<TicketPair, MAX_SELECTED_MAPS>& GetTickets() const { return m_session.GetRotation().GetTickets(); }

signals:
    // Start or Stop changed what the server is doing; the sheet brings the tab icons up to date.
    void serverStatusChanged();

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool OnInitDialog() override;

private:
    // What the session core asks of its front end.
    std::string ReadSessionName(const std::string& stored) override;
    void ReadOptions(CSessionSettings& record) override;
    void ShowSessionName(const std::string& name) override;
    void ShowCommandLine(const std::string& line) override;
    void ShowState(SessionState state) override;
    void ShowAutoRestart(bool bOn) override;
    void ShowStartResult(const StartResult& result) override;
    void ShowPassword(const std::string& password) override;

    void ConnectHandlers();
    void InitSliders();
    void InitOptionButtons();
    void FillAvailableMaps();
    void FillSelectedMaps();
    void ShowSelectedCount();
    void ShowSelectedDetails(int index);
    void UpdateTicketBox(QLineEdit& box, Rotation::Side side);

    Session m_session;

    QListWidget* m_lstAvailableMaps = nullptr;
    QComboBox* m_cmbBandwidth = nullptr;
    QListWidget* m_lstSelectedMaps = nullptr;
    QLabel* m_stSelectedCount = nullptr;
    QSlider* m_sldMaxPlayers = nullptr;
    QLabel* m_stMaxPlayers = nullptr;
    QSlider* m_sldAIUnits = nullptr;
    QLabel* m_stAIUnits = nullptr;
    QSlider* m_sldStartPlayers = nullptr;
    QLabel* m_stStartPlayers = nullptr;
    CTextView* m_stCommandLine = nullptr;
    QLabel* m_stServerStatus = nullptr;
    QLineEdit* m_edtSessionName = nullptr;
    std::string m_strPassword;
    bool m_bPasswordTyped = false; // the operator has typed in the password box
    QCheckBox* m_chkLan = nullptr;
    QCheckBox* m_chkAutoRestart = nullptr;
    QPushButton* m_btnStart = nullptr;
    QPushButton* m_btnStop = nullptr;
    QLineEdit* m_edtSpawnInvincibility = nullptr;
    QLabel* m_stAvailSide1Label = nullptr;
    QLabel* m_stAvailSide1Tickets = nullptr;
    QLabel* m_stAvailSide2Label = nullptr;
    QLabel* m_stAvailSide2Tickets = nullptr;
    QLabel* m_stSelSide1Label = nullptr;
    QLabel* m_stSelSide2Label = nullptr;
    QLineEdit* m_edtSelSide1Tickets = nullptr;
    QLineEdit* m_edtSelSide2Tickets = nullptr;
    bool m_bFocusStartWhenStopped = false; // Stop had the focus while its server was still ending
    // What ShowState last passed on: a tick shows the same again and again, and only a change goes further.
    bool m_bStateShown = false;
    SessionState m_stateShown = SessionState::Stopped;
    std::string m_strStatusShown;
};
