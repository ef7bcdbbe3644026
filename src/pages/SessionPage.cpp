#include "pages/SessionPage.h"

#include "res/DialogTemplates.h"
#include "res/Resource.h"
#include "res/StringTable.h"
#include "session/SessionSettings.h"
#include "ui/MessageBox.h"
#include "ui/TextView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSlider>

CSessionPage::CSessionPage(const MapCatalog& catalogEra1, const MapCatalog& catalogEra2, QWidget* parent)
    : CPropertyPage(SessionPageTemplate(), parent), m_session(catalogEra1, catalogEra2) {
    setObjectName(QStringLiteral("sessionPage"));
    m_session.SetView(this);
}

CSessionPage::~CSessionPage() = default;

void CSessionPage::SetPageTitle(const QString& title) {
    SetTitle(title);
}

void CSessionPage::SetSettings(CSessionSettings* pSettings) {
    m_session.Bind(pSettings);
}

void CSessionPage::ShowErrorMessage(const QString& text) {
    CMessageBox::ShowError(this, LoadResourceString(IDS_ERROR_CAPTION), text);
}

// Coming back to a tab shows the controls as they were left.
bool CSessionPage::OnSetActive() {
    ShowServerStatus();
    return true;
}

void CSessionPage::DoDataExchange(CDataExchange& dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_AVAILABLE_MAPS, m_lstAvailableMaps);
    DDX_Control(dx, IDC_BANDWIDTH, m_cmbBandwidth);
    DDX_Control(dx, IDC_SELECTED_MAPS, m_lstSelectedMaps);
    DDX_Control(dx, IDC_SELECTED_COUNT, m_stSelectedCount);
    DDX_Control(dx, IDC_MAX_PLAYERS, m_sldMaxPlayers);
    DDX_Control(dx, IDC_MAX_PLAYERS_VALUE, m_stMaxPlayers);
    DDX_Control(dx, IDC_AI_UNITS, m_sldAIUnits);
    DDX_Control(dx, IDC_AI_UNITS_VALUE, m_stAIUnits);
    DDX_Control(dx, IDC_START_PLAYERS, m_sldStartPlayers);
    DDX_Control(dx, IDC_START_PLAYERS_VALUE, m_stStartPlayers);
    DDX_Control(dx, IDC_COMMAND_LINE, m_stCommandLine);
    DDX_Control(dx, IDC_SERVER_STATUS, m_stServerStatus);
    DDX_Control(dx, IDC_SESSION_NAME, m_edtSessionName);
    DDX_Text(dx, IDC_PASSWORD, m_strPassword);
    DDX_Control(dx, IDC_LAN, m_chkLan);
    DDX_Control(dx, IDC_AUTO_RESTART, m_chkAutoRestart);
    DDX_Control(dx, IDC_START, m_btnStart);
    DDX_Control(dx, IDC_STOP, m_btnStop);
    DDX_Control(dx, IDC_SPAWN_INVINCIBILITY, m_edtSpawnInvincibility);
    DDX_Control(dx, IDC_AVAIL_SIDE1_LABEL, m_stAvailSide1Label);
    DDX_Control(dx, IDC_AVAIL_SIDE1_TICKETS, m_stAvailSide1Tickets);
    DDX_Control(dx, IDC_AVAIL_SIDE2_LABEL, m_stAvailSide2Label);
    DDX_Control(dx, IDC_AVAIL_SIDE2_TICKETS, m_stAvailSide2Tickets);
    DDX_Control(dx, IDC_SEL_SIDE1_LABEL, m_stSelSide1Label);
    DDX_Control(dx, IDC_SEL_SIDE2_LABEL, m_stSelSide2Label);
    DDX_Control(dx, IDC_SEL_SIDE1_TICKETS, m_edtSelSide1Tickets);
    DDX_Control(dx, IDC_SEL_SIDE2_TICKETS, m_edtSelSide2Tickets);
}

// Every notification the page handles. Positions, checks and list contents set by the program do not
// notify (as the handlers expect); texts set by the program do.
void CSessionPage::ConnectHandlers() {
    auto clicked = [this](int id, void (CSessionPage::*handler)()) {
        auto* button = GetDlgItemAs<QAbstractButton>(id);
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    clicked(IDC_START, &CSessionPage::OnStart);
    // Typed by the operator, the password replaces one that could not be read.
    connect(GetDlgItemAs<QLineEdit>(IDC_PASSWORD), &QLineEdit::textEdited, this, [this] { m_bPasswordTyped = true; });
    clicked(IDC_ERA1, &CSessionPage::OnEra1);
    clicked(IDC_ERA2, &CSessionPage::OnEra2);
    connect(m_lstAvailableMaps, &QListWidget::itemDoubleClicked, this, &CSessionPage::OnAdd);
    clicked(IDC_DELETE_ALL, &CSessionPage::OnDeleteAll);
    clicked(IDC_DELETE, &CSessionPage::OnDelete);
    clicked(IDC_ADD, &CSessionPage::OnAdd);
    // Every scroll notification, not only a change of value: a click on a thumb or End on a slider already at
    // its end still brings the labels up to date and applies the coupling.
    for (QSlider* slider : {m_sldMaxPlayers, m_sldAIUnits, m_sldStartPlayers}) {
        connect(slider, &QSlider::valueChanged, this, &CSessionPage::OnHScroll);
        connect(slider, &QSlider::actionTriggered, this, &CSessionPage::OnHScroll);
        connect(slider, &QSlider::sliderReleased, this, &CSessionPage::OnHScroll);
    }
    clicked(IDC_STOP, &CSessionPage::OnStop);
    clicked(IDC_AUTO_RESTART, &CSessionPage::OnAutoRestart);
    clicked(IDC_ADD_ALL, &CSessionPage::OnAddAll);
    // The highlight is the selection: keys and clicks move it, and focus alone may set a current row without it.
    connect(m_lstAvailableMaps, &QListWidget::itemSelectionChanged, this, &CSessionPage::OnSelChangeAvailable);
    connect(m_lstSelectedMaps, &QListWidget::itemSelectionChanged, this, &CSessionPage::OnSelChangeSelected);
    connect(m_edtSelSide1Tickets, &QLineEdit::textChanged, this, &CSessionPage::OnUpdateSide1Tickets);
    connect(m_edtSelSide2Tickets, &QLineEdit::textChanged, this, &CSessionPage::OnUpdateSide2Tickets);
    connect(m_edtSpawnInvincibility, &QLineEdit::textChanged, this, &CSessionPage::OnUpdateSpawnInvincibility);

    // From the keyboard: Enter adds the highlighted available map, Delete removes the highlighted selected one.
    auto key = [this](QWidget* list, QKeySequence keys, void (CSessionPage::*handler)()) {
        auto* shortcut = new QShortcut(keys, list, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(m_lstAvailableMaps, QKeySequence(Qt::Key_Return), &CSessionPage::OnAdd);
    key(m_lstAvailableMaps, QKeySequence(Qt::Key_Enter), &CSessionPage::OnAdd);
    key(m_lstSelectedMaps, QKeySequence(Qt::Key_Delete), &CSessionPage::OnDelete);
}

bool CSessionPage::OnInitDialog() {
    // Binds the members and puts the stored password into its box, masked: a restart after a relaunch must
    // pass the same password, and the box is what Start copies into the record.
    if (GetSettings() != nullptr)
        m_strPassword = GetSettings()->m_strPassword;
    CPropertyPage::OnInitDialog();
    ConnectHandlers();
    if (GetSettings() == nullptr)
        return true;
    const CSessionSettings& s = *GetSettings();

    for (int id = IDS_BANDWIDTH_128K; id <= IDS_BANDWIDTH_3M; ++id)
        m_cmbBandwidth->addItem(LoadResourceString(id));
    const bool bKnownBandwidth = s.m_nBandWidth >= 0 && s.m_nBandWidth < m_cmbBandwidth->count();
    m_cmbBandwidth->setCurrentIndex(bKnownBandwidth ? s.m_nBandWidth : -1);

    m_session.GetRotation().SetEra(MapEra::Era1);
    FillAvailableMaps();
    CheckDlgButton(IDC_ERA1, true);

    InitSliders();
    InitOptionButtons();

    m_chkAutoRestart->setChecked(s.m_nAutoRestart != 0);
    m_chkLan->setChecked(s.m_nLan != 0);
    // The box's own rule (at most 10) applies through its text handler.
    m_edtSpawnInvincibility->setText(QString::number(s.m_nSpawnInvincibility));
    CheckDlgButton(IDC_RANDOM_ORDER, s.m_nRandomOrder != 0);
    m_edtSessionName->setText(QString::fromStdString(s.m_strSessionName));

    m_session.LoadRotation();
    FillSelectedMaps();
    ShowSelectedCount();

    m_bStateShown = false; // the controls are new: everything is shown again
    ShowState(m_session.GetState());

    // The ticket controls appear once a map is highlighted.
    for (int id : {IDC_AVAIL_SIDE1_LABEL, IDC_AVAIL_SIDE1_TICKETS, IDC_AVAIL_SIDE2_LABEL, IDC_AVAIL_SIDE2_TICKETS,
                   IDC_SEL_SIDE1_LABEL, IDC_SEL_SIDE1_TICKETS, IDC_SEL_SIDE2_LABEL, IDC_SEL_SIDE2_TICKETS})
        ShowDlgItem(id, false);
    return true;
}

// The labels show the stored numbers themselves; the thumbs stop at the ends of their ranges.
void CSessionPage::InitSliders() {
    const CSessionSettings& s = *GetSettings();
    struct Slider {
        QSlider* slider;
        QLabel* label;
        int min, max, value;
    };
    const Slider sliders[] = {
        {m_sldMaxPlayers, m_stMaxPlayers, kMaxPlayersMin, kMaxPlayersMax, s.m_nMaxPlayers},
        {m_sldStartPlayers, m_stStartPlayers, kStartPlayersMin, kStartPlayersMax, s.m_nStartPlayers},
        {m_sldAIUnits, m_stAIUnits, kAIUnitsMin, kAIUnitsMax, s.m_nAIUnits},
    };
    for (const Slider& each : sliders) {
        const QSignalBlocker block(each.slider);
        each.slider->setRange(each.min, each.max);
        each.slider->setValue(each.value);
        each.label->setText(QString::number(each.value));
    }
}

void CSessionPage::InitOptionButtons() {
    const CSessionSettings& s = *GetSettings();
    CheckDlgButton(s.m_nHeroes != 0 ? IDC_HEROES_ON : IDC_HEROES_OFF, true);
    CheckDlgButton(s.m_nTeamDamage != 0 ? IDC_TEAM_DAMAGE_ON : IDC_TEAM_DAMAGE_OFF, true);
    CheckDlgButton(s.m_nShowPlayerName != 0 ? IDC_PLAYER_NAMES_ON : IDC_PLAYER_NAMES_OFF, true);
    const int difficulty = s.m_nAIDifficulty == 0 ? IDC_EASY : s.m_nAIDifficulty == 1 ? IDC_MEDIUM : IDC_HARD;
    CheckDlgButton(difficulty, true);
    CheckDlgButton(s.m_nTeamSelect != 0 ? IDC_AUTO_ASSIGN : IDC_PLAYER_SELECT, true);
}
