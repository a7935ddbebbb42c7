#include "dbengine/Session.h"

#include <atomic>

namespace db {

namespace {
std::atomic<quint64> nextSessionId{1};
}

Session::Session(const QString& name) : sessionName(name), sessionId(nextSessionId++)
{
}

Session::~Session() = default;

Session& Session::defaultSession()
{
    static Session session("Default");
    return session;
}

void Session::open()
{
    opened = true;
}

void Session::close()
{
    opened = false;
}

void Session::addPassword(const QString& password)
{
    if (!password.isEmpty() && !pwds.contains(password))
        pwds << password;
}

void Session::removeAllPasswords()
{
    pwds.clear();
}

} // namespace db
