#include "common/LibraryFixture.h"
#include "security/FormPolicy.h"
#include "security/SecurityManager.h"

#include <QPushButton>
#include <algorithm>
#include <ctime>
#include <memory>

namespace {

class SecurityManagerTest : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        security = std::make_unique<TdmSecurity>();
        security->openTables();
        addUser(*security, {"dora", "Dora Disabled", "Flute-1", false, {"Clerical"}, {}});
        addUser(*security, {"erin", "Erin Student", "Oboe-2", true, {"Clerical"}, {"StudentPolicy"}});
        // Clerical grants a permission erin also holds herself.
        db::Table* access = security->tbSEC_GroupAccess;
        ASSERT_TRUE(security->tbSEC_Groups->locate("GroupName", "Clerical"));
        for (const QString& p : {"ClericalPolicy", "StudentPolicy"}) {
            access->append();
            access->fieldByName("Permission").setValue(p);
            access->post();
        }
        manager = std::make_unique<sec::SecurityManager>(
            sec::SecurityStores{security->tbSEC_Users, security->tbSEC_UserAccess, security->tbSEC_Groups,
                                security->tbSEC_GroupAccess, security->tbSEC_GroupMembers,
                                security->tbSEC_Permissions});
        manager->onFailedLogin = [this] { events << "failed"; };
        manager->onDisabledLogin = [this](const QString& name) { events << "disabled:" + name; };
        manager->onSuccessfulLogin = [this] { events << "success"; };
    }

    void TearDown() override
    {
        manager.reset();
        security.reset();
        LibraryFixture::TearDown();
    }

    std::unique_ptr<TdmSecurity> security;
    std::unique_ptr<sec::SecurityManager> manager;
    QStringList events;
};

TEST_F(SecurityManagerTest, LoginFindsNamesWithoutCaseAndComparesPasswordsWithCase)
{
    struct Case {
        const char* user;
        const char* password;
        bool ok;
        const char* event;
    } cases[] = {
        {"admin", AdminPassword, true, "success"},
        {"ADMIN", AdminPassword, true, "success"},
        {"admin", "admin-pass1", false, "failed"},
        {"nobody", AdminPassword, false, "failed"},
        {"dora", "Flute-1", false, "disabled:dora"},
        {"dora", "flute-1", false, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " / " + c.password);
        events.clear();
        EXPECT_EQ(manager->login(c.user, c.password), c.ok);
        EXPECT_EQ(events, QStringList{c.event});
        // The session carries the account's name as stored, whatever case was typed.
        EXPECT_EQ(manager->loggedInUser(), c.ok ? QString("admin") : QString());
    }
}

// How long a wrong password takes tells no one whether the user name exists:
// an unknown name spends the same password-hash work as a known one. The work
// is measured as the thread's processor time, and the two names take turns, so
// that other work on a busy machine weighs on neither side.
TEST_F(SecurityManagerTest, AnUnknownUserTakesAsLongAsAWrongPassword)
{
    auto cpuNs = [] {
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return double(ts.tv_sec) * 1e9 + double(ts.tv_nsec);
    };
    auto spent = [&](const char* user) {
        const double start = cpuNs();
        EXPECT_FALSE(manager->login(user, "Wrong-1"));
        return cpuNs() - start;
    };
    std::vector<double> known, unknown;
    for (int i = 0; i < 7; ++i) {
        known.push_back(spent("erin"));
        unknown.push_back(spent("nobody"));
    }
    std::sort(known.begin(), known.end());
    std::sort(unknown.begin(), unknown.end());
    const double k = known[3], u = unknown[3];
    EXPECT_GT(u / k, 0.6) << "known " << k / 1e6 << " ms, unknown " << u / 1e6 << " ms";
}

TEST_F(SecurityManagerTest, PermissionsJoinUserAndGroupGrantsAndDriveThePolicies)
{
    QWidget window;
    auto* requests = new QPushButton(&window);
    auto* loans = new QPushButton(&window);
    auto* contents = new QPushButton(&window);
    sec::FormPolicy policy;
    policy.addPolicy("StudentPolicy", {requests});
    policy.addPolicy("ClericalPolicy", {loans});
    policy.addPolicy("LibrarianPolicy", {contents});
    manager->setFormPolicy(&policy);

    ASSERT_TRUE(manager->login("erin", "Oboe-2"));
    EXPECT_EQ(manager->permissions(), (QStringList{"StudentPolicy", "ClericalPolicy"}));
    EXPECT_FALSE(requests->isHidden());
    EXPECT_FALSE(loans->isHidden());
    EXPECT_TRUE(contents->isHidden());

    // A failed try starts from nothing: every governed component hidden again.
    EXPECT_FALSE(manager->login("erin", "wrong"));
    EXPECT_TRUE(manager->permissions().isEmpty());
    EXPECT_TRUE(requests->isHidden());
    EXPECT_TRUE(loans->isHidden());
}

TEST_F(SecurityManagerTest, SuccessfulLoginRecordsTheAccess)
{
    const QTime before = QTime::currentTime();
    ASSERT_TRUE(manager->login("Erin", "Oboe-2"));
    ASSERT_TRUE(manager->login("erin", "Oboe-2"));
    db::Table* users = security->tbSEC_Users;
    ASSERT_TRUE(users->locate("UserName", "erin"));
    EXPECT_EQ(users->fieldByName("AccessCount").asInteger(), 2);
    EXPECT_EQ(users->fieldByName("LastAccess").asDate(), QDate::currentDate());
    EXPECT_GE(users->fieldByName("LastAccTime").asTime(), before.addSecs(-1));
}

TEST_F(SecurityManagerTest, ChangedPasswordReplacesTheStoredHash)
{
    ASSERT_TRUE(manager->login("erin", "Oboe-2"));
    EXPECT_TRUE(manager->checkPassword("Oboe-2"));
    EXPECT_FALSE(manager->checkPassword("oboe-2"));
    ASSERT_TRUE(manager->changePassword("Bassoon-3"));
    EXPECT_FALSE(manager->checkPassword("Oboe-2"));
    EXPECT_TRUE(manager->login("erin", "Bassoon-3"));
    EXPECT_FALSE(manager->login("erin", "Oboe-2"));
}

} // namespace
