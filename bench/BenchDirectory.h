#pragma once

#include <string>

// A scratch directory for one benchmark run, removed at the end.
class BenchDirectory final {
public:
    BenchDirectory();
    ~BenchDirectory();
    BenchDirectory(const BenchDirectory&) = delete;
    BenchDirectory& operator=(const BenchDirectory&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// <base>/AddOn/addon0000 ... with one mapinfo.txt each, `records` CR LF records per file, the eras taking
// turns, so that both catalogues fill up and every later record is read and dropped.
void MakeAddOnTree(const std::string& base, int directories, int records);
