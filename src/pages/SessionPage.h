#pragma once

#include "ui/PropertyPage.h"

#include <QString>

#include <array>
#include <string>

class CSessionSettings;
class MapCatalog;
struct MapEntry;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;

// The tab through which the operator edits one session, builds its map rotation and starts or
// stops its server. The bodies are spread over SessionPage*.cpp by concern.
class CSessionPage final : public CPropertyPage {
    Q_OBJECT

public:
    static constexpr int MAX_SELECTED_MAPS = 24;

    // Slider ranges and defaults: (maximum, minimum, default).
    static constexpr int kMaxPlayersMax = 50, kMaxPlayersMin = 2, kMaxPlayersDefault = 8;
    static constexpr int kAIUnitsMax = 32, kAIUnitsMin = 0, kAIUnitsDefault = 16;
    static constexpr int kStartPlayersMax = 50, kStartPlayersMin = 0, kStartPlayersDefault = 2;
    static constexpr int kSpawnInvincibilityMax = 10;

    // The ticket texts of one selected map.
    struct TicketPair {
        std::string m_strSide1;
        std::string m_strSide2;
    };

    // The catalogues are read, never changed, and must outlive the page.
    CSessionPage(const MapCatalog& catalogEra1, const MapCatalog& catalogEra2, QWidget* parent = nullptr);
    ~CSessionPage() override;

    // Called by the sheet before the page is shown. SetSettings loads the record from the INI file.
    void SetPageTitle(const QString& title);
    void SetSettings(CSessionSettings* pSettings);
    CSessionSettings* GetSettings() const { return m_pSettings; }

    bool OnSetActive() override;

    // Start and Stop, also run by the supervision tick.
    void OnStart();
    void OnStop();
    void OnAutoRestart();
    void RefreshStartStop();
    // Running: Start disabled, Stop enabled; stopped: the reverse.
    void SetRunningState(bool bRunning);
    // True while an error box of Start waits for the operator; ticks leave this session alone until it closes.
    bool IsStartMessageOpen() const { return m_bStartMessageOpen; }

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
    void AppendMapStrings(const std::string& name, int index, const MapCatalog& catalog);
    bool AddCatalogRow(int row);
    bool RemoveSelectedAt(int index);
    void ShowSelectedDetails(const std::string& name, int index, const MapCatalog& catalog);
    // Rebuilds the record's m_strMaps and m_strMapArgs from the selected list.
    void RebuildMapStrings();

    int GetEra() const { return m_nEra; }
    const std::array<TicketPair, MAX_SELECTED_MAPS>& GetTickets() const { return m_aTickets; }

    // The leading decimal integer of a text, as atoi reads it, saturated to the int range; 0 without digits.
    static int LeadingInteger(const QString& text);

protected:
    void DoDataExchange(CDataExchange& dx) override;
    bool OnInitDialog() override;

private:
    void ConnectHandlers();
    void InitSliders();
    void InitOptionButtons();
    void FillAvailableMaps(const MapCatalog& catalog);
    // The stored rotation's maps, read back with the 24-map cap (a Qt-free reading the fuzzer also runs).
    void ReadStoredRotation();
    void AppendSelectedMap(const MapEntry& entry);
    const MapCatalog& CurrentCatalog() const { return m_nEra == 1 ? m_catalogEra1 : m_catalogEra2; }
    void ShowStartError(const QString& text);

    const MapCatalog& m_catalogEra1;
    const MapCatalog& m_catalogEra2;

    QListWidget* m_lstAvailableMaps = nullptr;
    QComboBox* m_cmbBandwidth = nullptr;
    CSessionSettings* m_pSettings = nullptr;
    int m_nEra = 1; // 1: era 1 in the available list; 0: era 2
    QListWidget* m_lstSelectedMaps = nullptr;
    QLabel* m_stSelectedCount = nullptr;
    QSlider* m_sldMaxPlayers = nullptr;
    QLabel* m_stMaxPlayers = nullptr;
    QSlider* m_sldAIUnits = nullptr;
    QLabel* m_stAIUnits = nullptr;
    QSlider* m_sldStartPlayers = nullptr;
    QLabel* m_stStartPlayers = nullptr;
    QLabel* m_stCommandLine = nullptr;
    QLineEdit* m_edtSessionName = nullptr;
    std::string m_strPassword;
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
    std::array<TicketPair, MAX_SELECTED_MAPS> m_aTickets;
    bool m_bStartMessageOpen = false;
};
