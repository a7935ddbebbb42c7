#include "common/LibraryFixture.h"

#include "data/LibrarySchema.h"
#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/Session.h"
#include "security/SecurityManager.h"

#include <QFile>

namespace {

using PlainSecurityTableTest = LibraryFixture;

// Someone who can write the security folder replaces the users table with a plain
// file of the same layout holding an account of their own.
TEST_F(PlainSecurityTableTest, APlainUsersTableIsRefusedNotLoggedInto)
{
    const QString forged = tmp.filePath("forged");
    QDir().mkpath(forged);
    {
        db::Session plain("Forger");
        db::Database d(plain, "dbnForged");
        d.setDirectory(forged);
        db::TableDef users;
        for (const db::TableDef& t : schema::securityTables())
            if (t.name == "SEC_Users") users = t;
        users.encrypted = false;
        d.createTable(users);
        db::Table t;
        t.setDatabase(&d);
        t.setTableName("SEC_Users");
        t.open();
        t.append();
        t.fieldByName("UserName").setValue("mallory");
        t.fieldByName("Password").setValue(sec::hashPassword("Mine-1"));
        t.fieldByName("Enabled").setValue(true);
        t.fieldByName("AccessCount").setValue(0);
        t.post();
    }
    ASSERT_TRUE(QFile::remove(securityFolder() + "/SEC_Users.dat"));
    ASSERT_TRUE(QFile::copy(forged + "/SEC_Users.dat", securityFolder() + "/SEC_Users.dat"));

    TdmSecurity security;
    try {
        security.openTables();
        sec::SecurityManager manager(sec::SecurityStores{security.tbSEC_Users, security.tbSEC_UserAccess,
                                                         security.tbSEC_Groups, security.tbSEC_GroupAccess,
                                                         security.tbSEC_GroupMembers, security.tbSEC_Permissions});
        EXPECT_FALSE(manager.login("mallory", "Mine-1"));
        FAIL() << "the plain users table was opened";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), "Table SEC_Users, file " + QDir::toNativeSeparators(securityFolder() + "/SEC_Users.dat") +
                                   ": wrong password or not a table file. Table SEC_GroupAccess opens "
                                   "with the same key: this file is damaged or is not a table of this folder");
    }
    // The other security tables, still keyed, open as before.
    EXPECT_NO_THROW(security.tbSEC_Groups->open());
}

} // namespace
