#pragma once

#include <string>

// One map of an era catalogue. Ticket counts stay text from the catalogue to the command line.
struct MapEntry {
    std::string m_strName;
    std::string m_strCode;
    std::string m_strSide1Label;
    std::string m_strSide2Label;
    std::string m_strSide1Tickets;
    std::string m_strSide2Tickets;
};
