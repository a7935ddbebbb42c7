#include "data/TableImport.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Error.h"
#include "dbengine/Table.h"
#include "platform/Dialogs.h"

#include <QFileInfo>

void ImportTableFromText(db::Table& table, const QString& delimiter)
{
    const QString name = QFileInfo(table.tableName()).completeBaseName();
    const QString folder = dmTamblorMain->DatabasePath + QStringLiteral("/ASCIIData");
    platform::FileDialogRequest request;
    request.title = QStringLiteral("Import data from...");
    request.initialDir = folder;
    request.fileName = folder + "/" + name + ".txt";
    request.filter = QStringLiteral("Text files (*.txt);;All files (*)");
    QString fileName = request.fileName;
    if (platform::dialogs().fileDialog(request)) fileName = request.fileName;

    db::TextFormat format;
    format.delimiter = delimiter.isEmpty() ? QChar(',') : delimiter.at(0);
    format.titleLine = platform::confirm(QStringLiteral("Does your text file include column titles?"));
    const QString fullName = dmTamblorMain->DatabasePath + "/" + name;
    try {
        if (table.exists()) {
            if (!table.isActive()) table.open();
            table.importText(fileName, format);
            table.refresh();
        }
    } catch (const db::ConversionError& e) {
        platform::showMessage("Import process could not be completed for table " + fullName
                              + ". There is an error in your data.  Please make sure all dates are valid.\n"
                              + e.message());
    } catch (const db::Error& e) {
        platform::showMessage("Import process could not be completed for table " + fullName
                              + ". Please contact a system administrator.\n" + e.message());
    } catch (const std::exception& e) {
        platform::showMessage("Import process could not be completed for table " + fullName
                              + ". Please contact a system administrator.\n" + QString::fromLocal8Bit(e.what()));
    }
    platform::showMessage(fileName + " imported to " + name);
}
