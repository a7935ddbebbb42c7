// tamblor-newlibrary: creates a new library folder for the program.
#include "setup/NewLibrary.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

namespace {

int usage(int code)
{
    std::fprintf(code ? stderr : stdout,
                 "Usage: tamblor-newlibrary <program folder> [--password <password>] [--sample]\n"
                 "Creates Tamblor.INI, Databases/ and Databases/Security/ in the folder, with one\n"
                 "administrator account (user name \"admin\"). Without --password a password is\n"
                 "generated and printed once. --sample fills a small sample catalogue.\n");
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    setup::NewLibraryOptions options;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--help" || a == "-h") return usage(0);
        if (a == "--sample") {
            options.sample = true;
        } else if (a == "--password") {
            if (++i >= args.size() || args[i].isEmpty()) return usage(2);
            options.adminPassword = args[i];
        } else if (a.startsWith("--password=")) {
            options.adminPassword = a.mid(int(qstrlen("--password=")));
            if (options.adminPassword.isEmpty()) return usage(2);
        } else if (a.startsWith("-") || !options.programFolder.isEmpty()) {
            return usage(2);
        } else {
            options.programFolder = a;
        }
    }
    if (options.programFolder.isEmpty()) return usage(2);

    try {
        const setup::NewLibraryResult r = setup::createLibrary(options);
        std::printf("Created a new library in %s\n", qPrintable(options.programFolder));
        if (r.passwordGenerated)
            std::printf("Log in as \"%s\" with the password: %s\n(It is shown only this once.)\n",
                        qPrintable(r.adminUserName), qPrintable(r.adminPassword));
        else
            std::printf("Log in as \"%s\" with the password you gave.\n", qPrintable(r.adminUserName));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tamblor-newlibrary: %s\n", e.what());
        return 1;
    }
}
