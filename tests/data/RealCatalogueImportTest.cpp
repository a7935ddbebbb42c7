#include "common/LibraryFixture.h"

#include "data/LibrarySchema.h"
#include "data/TableImport.h"
#include "dbengine/TextFile.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Two real ensembles' library lists, converted to the title import format (a
// title line, every field of the title table) and imported whole.
class RealCatalogueImportTest : public ProgramFolderTest {
protected:
    void SetUp() override
    {
        ProgramFolderTest::SetUp();
        makeLibrary();
        openModule();
    }

    static QString source(const QString& name)
    {
        // Beside this source file, wherever the build runs.
        return QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/catalogues/" + name;
    }

    // Writes one title per entry of `titles` (field name to value), numbered from 1.
    // The import refuses text longer than its field (one of the band's composer
    // entries is), so values are fitted to the fields as a librarian would.
    QString writeTitles(const QList<QMap<QString, QString>>& titles)
    {
        const QList<db::FieldDef> fields = schema::libraryFields("SheetMusicMain");
        const QString file = path("titles.txt");
        db::TextWriter out(file, db::TextFormat());
        out.writeTitles(schema::fieldNames(fields));
        int number = 0;
        for (const auto& title : titles) {
            ++number;
            QVariantList values;
            for (const db::FieldDef& f : fields)
                values << (f.name == "ReferenceNum" ? QVariant(number)
                           : f.name == "Rental"     ? QVariant(false)
                           : f.type == db::FieldType::String ? QVariant(title.value(f.name).left(f.size))
                                                    : QVariant(title.value(f.name)));
            out.writeRow(fields, values);
        }
        out.finish();
        return file;
    }

    // The orchestra's list: Number, Composer/Arranger, Title, Full or String, UIL Rating, Notes, ...
    QString orchestraTitles()
    {
        db::TextFormat csv;
        csv.titleLine = true;
        db::TextReader in(source("lbj-hs-orchestra.csv"), csv, "source");
        QList<QMap<QString, QString>> titles;
        for (bool first = true; in.next(); first = false) {
            if (first) continue;
            QStringList v;
            for (std::string_view s : in.values()) v << QString::fromUtf8(s.data(), qsizetype(s.size()));
            v.resize(8);
            titles.append({{"CatalogNum", v[0]}, {"Composer", v[1]}, {"Title", v[2]},
                           {"GeneralInstrumentation", v[3]}, {"Genre", v[4]}, {"Notes", v[5]}});
        }
        return writeTitles(titles);
    }

    // The school band's sheet: Tittel, Sjanger, Type, Komponist, Arrangør, Arkivnr, Scannet/Tutti.
    QString bandTitles()
    {
        QFile f(source("tvsk-school-band-no.json"));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QJsonArray rows = QJsonDocument::fromJson(f.readAll()).array();
        QList<QMap<QString, QString>> titles;
        for (qsizetype i = 1; i < rows.size(); ++i) {
            const QJsonArray r = rows[i].toArray();
            titles.append({{"Title", r[0].toString()}, {"Genre", r[1].toString()}, {"GroupType", r[2].toString()},
                           {"Composer", r[3].toString()}, {"ArrangedBy", r[4].toString()},
                           {"CatalogNum", r[5].toString()}, {"Notes", r[6].toString()}});
        }
        return writeTitles(titles);
    }

    void import(const QString& file)
    {
        script.clear();
        script.answerFile(true, file);
        script.answerMessage(platform::mbYes);
        ImportTableFromText(*dm->tbSheetMusicMain, ",");
        EXPECT_EQ(script.messages().size(), 2) << script.messages().join("\n").toStdString();
    }

    QStringList titles(const QString& where)
    {
        return libraryRows("select * from SheetMusicMain where " + where + " order by ReferenceNum",
                           {"Composer", "Title", "ArrangedBy", "CatalogNum", "Notes"});
    }
};

TEST_F(RealCatalogueImportTest, TheOrchestrasListWithLineBreaksQuotesAndApostrophes)
{
    import(orchestraTitles());
    EXPECT_EQ(dm->tbSheetMusicMain->recordCount(), 716);
    EXPECT_EQ(titles("CatalogNum = '25'"), QStringList{"Bach|Brandenburg Concerto #3 (Unabridged)||25|No Score\n"});
    EXPECT_EQ(titles("CatalogNum = '149'"),
              QStringList{"Corelli|Concerto Grosso Op. 6 No. 8 \"Christmas Concerto\"||149|"});
    EXPECT_EQ(titles("CatalogNum = '175'"),
              QStringList{"O'Donnell/Savatori|Themes from Halo 3/ Luck & Finish the Fight||175|"});
    EXPECT_EQ(titles("CatalogNum = '675'"), QStringList{"Nielsen|Little Suite\u00a0 ||675|"});
    EXPECT_EQ(titles("CatalogNum = '434'").size(), 2);
}

TEST_F(RealCatalogueImportTest, TheBandsListInUtf8AndInTheWindowsCodePage)
{
    const QString file = bandTitles();
    import(file);
    EXPECT_EQ(dm->tbSheetMusicMain->recordCount(), 1023);
    EXPECT_EQ(titles("Title = 'Bryllupsdag p\u00e5 Trollhaugen'"),
              QStringList{"Edvard Grieg|Bryllupsdag p\u00e5 Trollhaugen|Stein Ivar Mortensen|68|"});
    EXPECT_EQ(titles("Title = 'Forelska i L\u00e6rer''n'"),
              QStringList{"Torstein Flakne, Dag Ingebrigtsen|Forelska i L\u00e6rer'n|Ole Bollom|799|"});
    EXPECT_EQ(titles("Title = 'Bl\u00e5sbanken 4' and Composer = 'Jan Utbult'"),
              QStringList{"Jan Utbult|Bl\u00e5sbanken 4|||"});
    const QStringList utf8 = titles("1 = 1");

    // The same list written by a program of the Windows code page reads the same.
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(in.readAll());
    in.close();
    ASSERT_TRUE(std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x100; }));
    QFile out(path("cp1252.txt"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toLatin1());
    out.close();
    dm->tbSheetMusicMain->emptyTable();
    import(path("cp1252.txt"));
    EXPECT_EQ(titles("1 = 1"), utf8);
}

} // namespace
