#include "data/TableImport.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Database.h"
#include "dbengine/Error.h"
#include "dbengine/Table.h"
#include "platform/Dialogs.h"
#include "platform/ProgressWindow.h"

#include <QDir>
#include <QFileInfo>
#include <cxxabi.h>
#include <memory>

namespace {

// The file of an import: OK takes the chosen file, Cancel the proposed one.
QString chooseImportFile(const QString& baseName)
{
    const QString folder = dmTamblorMain->DatabasePath + QStringLiteral("/ASCIIData");
    // The dialog opens in the import folder even before anything was put there.
    QDir().mkpath(folder);
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Import data from...");
    request.initialDir = folder;
    request.fileName = folder + "/" + baseName + ".txt";
    request.filter = QStringLiteral("Text files (*.txt);;All files (*)");
    const QString proposed = request.fileName;
    return platform::dialogs().fileDialog(request) ? request.fileName : proposed;
}

void importWithProgress(db::Table& table, const QString& fileName, db::TextFormat format,
                        db::ImportedRows* added = nullptr)
{
    platform::ProgressWindow progress(QStringLiteral("ImportProgress"),
                                      "Importing " + QFileInfo(table.tableName()).completeBaseName(), 1000);
    format.progress = [&progress](qint64 done, qint64 total) {
        progress.setValue(total > 0 ? int(done * 1000 / total) : 1000);
    };
    table.importText(fileName, format, added);
}

QString errorClassName(const std::exception& e)
{
    const char* mangled = typeid(e).name();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     &std::free);
    return QString::fromLatin1(status == 0 && name ? name.get() : mangled);
}

QString errorMessage(const std::exception& e)
{
    if (const auto* dbError = dynamic_cast<const db::Error*>(&e)) return dbError->message();
    return QString::fromLocal8Bit(e.what());
}

} // namespace

void ImportTableFromText(db::Table& table, const QString& delimiter)
{
    const QString name = QFileInfo(table.tableName()).completeBaseName();
    const QString fileName = chooseImportFile(name);

    db::TextFormat format;
    format.delimiter = delimiter.isEmpty() ? QChar(',') : delimiter.at(0);
    format.titleLine = platform::confirm(QStringLiteral("Does your text file include column titles?"));
    const QString fullName = dmTamblorMain->DatabasePath + "/" + name;
    // The engine's message after the program's own names the line that failed.
    bool imported = false;
    try {
        if (table.exists()) {
            if (!table.isActive()) table.open();
            importWithProgress(table, fileName, format);
            imported = true;
        }
    } catch (const db::ConversionError& e) {
        platform::showMessage("Import process could not be completed for table " + fullName
                              + ". There is an error in your data.  Please make sure all dates are valid.\n"
                              + e.message());
    } catch (const std::exception& e) {
        platform::showMessage("Import process could not be completed for table " + fullName
                              + ". Please contact a system administrator.\n" + errorMessage(e));
    }
    if (!imported) {
        platform::showMessage(fileName + " was not imported to " + name + ". Nothing was stored.");
        return;
    }
    // The rows are stored: a window that cannot show them yet has not undone the import.
    platform::guarded([&table] { table.refresh(); });
    platform::showMessage(fileName + " imported to " + name);
}

void ImportLookupFromText(const QString& componentName)
{
    const QString fileName = chooseImportFile(componentName);
    auto* table = dmTamblorMain->findChild<db::Table*>(componentName, Qt::FindDirectChildrenOnly);
    if (!table || componentName.isEmpty()) {
        platform::showMessage("ERROR: " + componentName
                              + " could not be located in the datamodule. Failed on import of data.");
        return;
    }
    table->close();
    if (!QFileInfo::exists(fileName)) {
        platform::showMessage("ERROR: " + fileName + " does not exist. Failed on import of data into " + componentName);
        return;
    }

    // The import runs in one transaction: a failure before its commit leaves the list
    // as it was. Only rows it committed before a later failure are taken out again,
    // by their row numbers, so that what other workstations added meanwhile stays;
    // the backup copy is never copied back over the list, which it would lose.
    db::ImportedRows added;
    try {
        table->copyTo(dmTamblorMain->DatabasePath, componentName + "temp");
        table->open();
        db::TextFormat format;
        const QList<db::IndexDef> indexes = table->database()->tableIndexes(table->tableName());
        for (const db::IndexDef& index : indexes)
            if (index.primary || format.keyFields.isEmpty()) format.keyFields = index.fields;
        importWithProgress(*table, fileName, format, &added);
        table->refresh();
        platform::showMessage("Imported data into " + componentName);
    } catch (const std::exception& e) {
        table->close();
        const QString failure = "ERROR: Failed on import of data into " + componentName + " :" + errorMessage(e)
                                + ", Error Class = " + errorClassName(e);
        try {
            table->deleteImported(added);
        } catch (const std::exception& undo) {
            platform::showMessage(failure + "\nThe rows imported could not be taken out again: " + errorMessage(undo));
            return;
        }
        platform::showMessage(failure);
    }
}
