#include "platform/AccessListWin32.h"
#include "support/WindowsFileAccess.h"

#include <gtest/gtest.h>

namespace {

// The access list an SDDL text describes ("D:(A;;FR;;;WD)"), with what it holds.
class AccessList final {
public:
    explicit AccessList(const std::string& sddl) {
        ::ConvertStringSecurityDescriptorToSecurityDescriptorW(platform::Widen(sddl).c_str(), SDDL_REVISION_1,
                                                               &m_descriptor, nullptr);
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        m_valid = m_descriptor != nullptr &&
                  ::GetSecurityDescriptorDacl(m_descriptor, &present, &m_dacl, &defaulted) && present;
    }
    ~AccessList() { ::LocalFree(m_descriptor); }
    AccessList(const AccessList&) = delete;
    AccessList& operator=(const AccessList&) = delete;

    bool Valid() const { return m_valid; }
    const ACL* Dacl() const { return m_dacl; }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    PACL m_dacl = nullptr;
    bool m_valid = false;
};

} // namespace

// Whoever may read or change the contents, or the list itself, besides the user is named; the system, the
// administrators, entries that only deny, only pass on to new files, or only let attributes be read are not.
TEST(AccessList, NamesEveryoneElseWhoMayUseTheContents) {
    const std::string userSid = probe::CurrentUserSid();
    ASSERT_FALSE(userSid.empty());
    const std::string user = "(A;;FA;;;" + userSid + ")";
    const struct {
        std::string entries; // after the user's own entry
        std::vector<std::string> others;
    } cases[] = {
        {"", {}},
        {"(A;;FA;;;SY)(A;;FA;;;BA)", {}},
        {"(A;;FR;;;WD)", {"Everyone"}},
        {"(A;;FR;;;BU)", {"BUILTIN\\Users"}},
        {"(A;;GR;;;AU)", {"NT AUTHORITY\\Authenticated Users"}},
        {"(A;;0x4;;;WD)", {"Everyone"}},  // append only
        {"(A;;WD;;;BU)", {"BUILTIN\\Users"}}, // may rewrite the list itself
        {"(A;;0x100080;;;WD)", {}},          // attributes and waiting only
        {"(A;;RC;;;WD)", {}},                // may read the list, not the contents
        {"(D;;FA;;;WD)", {}},
        {"(A;OICIIO;FA;;;WD)", {}}, // handed down only, applies to the file itself not at all
        {"(A;;FR;;;WD)(A;;FA;;;BU)(A;;FR;;;WD)", {"Everyone", "BUILTIN\\Users"}},
        {"(A;;FR;;;S-1-5-21-1-2-3-1001)", {"S-1-5-21-1-2-3-1001"}}, // another user this machine does not know
    };
    const std::vector<BYTE> self = platform::CurrentUserSid();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        AccessList list("D:P" + user + c.entries);
        ASSERT_TRUE(list.Valid());
        EXPECT_EQ(platform::OthersWithAccess(list.Dacl(), const_cast<BYTE*>(self.data())), c.others);
    }
    // No list at all lets everyone in; the user's own entry counts once the user is unknown.
    EXPECT_EQ(platform::OthersWithAccess(nullptr, const_cast<BYTE*>(self.data())),
              std::vector<std::string>{"Everyone"});
    AccessList own("D:P" + user);
    ASSERT_TRUE(own.Valid());
    EXPECT_EQ(platform::OthersWithAccess(own.Dacl(), nullptr).size(), 1u);
}
