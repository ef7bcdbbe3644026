#include "pages/SessionPage.h"

#include "res/Resource.h"
#include "session/SessionSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

// Runs after every change of any slider's position, however the operator made it. The labels always
// show the positions; the session's rule may pull the minimum to start down to the maximum.
// The thumbs' positions are read: during an action a slider has moved its thumb but not yet taken the value.
void CSessionPage::OnHScroll() {
    if (!IsCreated())
        return;
    const int maxPlayers = m_sldMaxPlayers->sliderPosition();
    m_stMaxPlayers->setText(QString::number(maxPlayers));
    if (const int startPlayers = options::CoupledStartPlayers(maxPlayers, m_sldStartPlayers->sliderPosition());
        startPlayers != m_sldStartPlayers->sliderPosition()) {
        // This run brings every label up to date, so the pulled slider need not report its move.
        const QSignalBlocker block(m_sldStartPlayers);
        m_sldStartPlayers->setValue(startPlayers);
    }
    m_stStartPlayers->setText(QString::number(m_sldStartPlayers->sliderPosition()));
    m_stAIUnits->setText(QString::number(m_sldAIUnits->sliderPosition()));
}

// Runs on every text change, typed or set. Setting "10" runs it once more, and then it stops:
// the caret stands at the end of the new text.
void CSessionPage::OnUpdateSpawnInvincibility() {
    if (!IsCreated())
        return;
    if (const auto corrected = options::SpawnInvincibilityCorrection(m_edtSpawnInvincibility->text().toStdString()))
        m_edtSpawnInvincibility->setText(QString::fromStdString(*corrected));
}

void CSessionPage::ReadControlsIntoRecord() {
    if (GetSettings() != nullptr)
        ReadOptions(*GetSettings());
}

void CSessionPage::ReadOptions(CSessionSettings& s) {
    if (!IsCreated())
        return;
    auto checked = [this](int id) { return IsDlgButtonChecked(id) ? 1 : 0; };

    if (m_bPasswordTyped)
        s.SetPasswordByOperator(m_strPassword);
    else
        s.m_strPassword = m_strPassword;
    s.m_nMaxPlayers = m_sldMaxPlayers->value();
    s.m_nStartPlayers = m_sldStartPlayers->value();
    s.m_nAIUnits = m_sldAIUnits->value();
    s.m_nHeroes = checked(IDC_HEROES_ON);
    s.m_nTeamDamage = checked(IDC_TEAM_DAMAGE_ON);
    s.m_nShowPlayerName = checked(IDC_PLAYER_NAMES_ON);
    // Neither Easy nor Medium, including no button at all, is Hard.
    s.m_nAIDifficulty = checked(IDC_EASY) ? 0 : checked(IDC_MEDIUM) ? 1 : 2;
    s.m_nTeamSelect = checked(IDC_AUTO_ASSIGN);
    s.m_nAutoRestart = m_chkAutoRestart->isChecked() ? 1 : 0;
    s.m_nLan = m_chkLan->isChecked() ? 1 : 0;
    s.m_nSpawnInvincibility = options::NumberBoxValue(m_edtSpawnInvincibility->text().toStdString());
    s.m_nRandomOrder = checked(IDC_RANDOM_ORDER);
    // A drop-down list without an edit field: the entry picked, -1 for none (a stored value outside the list).
    s.m_nBandWidth = m_cmbBandwidth->currentIndex();
}
