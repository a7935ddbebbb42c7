#include "setup/SampleCatalogue.h"

#include "setup/TableRows.h"

#include <QDate>
#include <QSet>

namespace setup {
namespace {

struct Work {
    QString composer;
    QString title;
    int year;
    QString style;
    QString genre;
    QString groupType;
    QString nationality;
    QString publisher;
    QStringList parts;   // names from the parts pick list
};

struct PartEntry {
    int ordering;
    QString section;
    QString name;
};

const QList<PartEntry>& partsList()
{
    static const QList<PartEntry> list{
        {10, "Woodwinds", "Flute"},         {20, "Woodwinds", "Oboe"},
        {30, "Woodwinds", "Clarinet in Bb"}, {40, "Woodwinds", "Bassoon"},
        {50, "Woodwinds", "Alto Saxophone"}, {60, "Brass", "Horn in F"},
        {70, "Brass", "Trumpet in Bb"},     {80, "Brass", "Trombone"},
        {90, "Brass", "Tuba"},              {100, "Percussion", "Timpani"},
        {110, "Percussion", "Percussion"},  {120, "Keyboard", "Harpsichord"},
        {130, "Strings", "Violin I"},       {140, "Strings", "Violin II"},
        {150, "Strings", "Viola"},          {160, "Strings", "Cello"},
        {170, "Strings", "Bass"},
    };
    return list;
}

int orderingOf(const QString& part)
{
    for (const PartEntry& p : partsList())
        if (p.name == part) return p.ordering;
    return 0;
}

QList<Work> works()
{
    const QStringList orchestra{"Flute", "Oboe", "Clarinet in Bb", "Bassoon", "Horn in F", "Trumpet in Bb",
                                "Timpani", "Violin I", "Violin II", "Viola", "Cello", "Bass"};
    const QStringList strings{"Violin I", "Violin II", "Viola", "Cello", "Bass"};
    const QStringList band{"Flute", "Clarinet in Bb", "Alto Saxophone", "Horn in F", "Trumpet in Bb",
                           "Trombone", "Tuba", "Percussion"};
    const QString pd = "Public Domain Editions";
    const QString lib = "Library Reprint Press";
    return {
        {"Beethoven, Ludwig van", "Symphony No. 5 in C minor, Op. 67", 1808, "Classical", "Symphony", "Orchestra",
         "German", pd, orchestra},
        {"Mozart, Wolfgang Amadeus", "Eine kleine Nachtmusik, K. 525", 1787, "Classical", "Serenade",
         "String Orchestra", "Austrian", pd, strings},
        {"Bach, Johann Sebastian", "Brandenburg Concerto No. 3, BWV 1048", 1721, "Baroque", "Concerto",
         "String Orchestra", "German", lib, strings + QStringList{"Harpsichord"}},
        {"Dvorak, Antonin", "Symphony No. 9 in E minor, From the New World", 1893, "Romantic", "Symphony",
         "Orchestra", "Czech", pd, orchestra},
        {"Tchaikovsky, Pyotr Ilyich", "The Nutcracker Suite, Op. 71a", 1892, "Romantic", "Suite", "Orchestra",
         "Russian", lib, orchestra},
        {"Handel, George Frideric", "Water Music, Suite No. 1 in F", 1717, "Baroque", "Suite", "Orchestra",
         "English", lib, {"Oboe", "Bassoon", "Horn in F", "Violin I", "Violin II", "Viola", "Cello", "Bass"}},
        {"Grieg, Edvard", "Peer Gynt Suite No. 1, Op. 46", 1888, "Romantic", "Suite", "Orchestra", "Norwegian", pd,
         orchestra},
        {"Brahms, Johannes", "Hungarian Dance No. 5", 1869, "Romantic", "Dance", "Orchestra", "German", pd,
         orchestra},
        {"Rossini, Gioachino", "William Tell Overture", 1829, "Romantic", "Overture", "Orchestra", "Italian", lib,
         orchestra},
        {"Sousa, John Philip", "The Stars and Stripes Forever", 1896, "March", "March", "Concert Band", "American",
         pd, band},
        {"Holst, Gustav", "First Suite in E-flat for Military Band, Op. 28 No. 1", 1909, "Modern", "Suite",
         "Concert Band", "English", lib, band},
        {"Elgar, Edward", "Pomp and Circumstance March No. 1", 1901, "Romantic", "March", "Orchestra", "English",
         pd, orchestra},
    };
}

QList<QVariantList> single(const QStringList& values)
{
    QList<QVariantList> rows;
    QSet<QString> seen;
    for (const QString& v : values)
        if (!seen.contains(v)) {
            seen.insert(v);
            rows << QVariantList{v};
        }
    return rows;
}

} // namespace

void fillSampleCatalogue(db::Database& library)
{
    const QList<Work> all = works();
    QList<QVariantList> titles;
    QList<QVariantList> parts;
    QStringList composers, styles, genres, groupTypes, nationalities, publishers;
    int ref = 0;
    for (const Work& w : all) {
        ++ref;
        titles << QVariantList{ref, w.composer, w.title, w.groupType, w.style, w.year, w.genre, w.groupType, false,
                               w.nationality};
        for (const QString& p : w.parts) parts << QVariantList{ref, p, w.publisher, 4, 0, orderingOf(p)};
        composers << w.composer;
        styles << w.style;
        genres << w.genre;
        groupTypes << w.groupType;
        nationalities << w.nationality;
        publishers << w.publisher;
    }
    appendRows(library, "SheetMusicMain",
               {"ReferenceNum", "Composer", "Title", "GeneralInstrumentation", "Style", "CompositionYear", "Genre",
                "GroupType", "Rental", "Nationality"},
               titles);
    appendRows(library, "SheetMusicDetail",
               {"ReferenceNum", "Part", "Publisher", "NumOfCopies", "NumOfCopiesMissing", "SectionOrdering"}, parts);
    appendRows(library, "SheetMusicNum", {"ReferenceNum"}, {{ref}});

    appendRows(library, "lkComposer", {"Composer"}, single(composers));
    appendRows(library, "lkStyle", {"Style"}, single(styles));
    appendRows(library, "lkGenre", {"Genre"}, single(genres));
    appendRows(library, "lkGroupType", {"GroupType"}, single(groupTypes));
    appendRows(library, "lkNationality", {"Nationality"}, single(nationalities));
    appendRows(library, "lkPublisher", {"PublisherName"}, single(publishers));
    QList<QVariantList> partRows;
    for (const PartEntry& p : partsList()) partRows << QVariantList{p.ordering, p.section, p.name};
    appendRows(library, "lkParts", {"SectionOrdering", "Section", "PartName"}, partRows);

    appendRows(library, "Borrowers",
               {"BorrowerNum", "LastName", "FirstName", "City", "EmailAddress", "Active"},
               {{1, "Lindqvist", "Maja", "Springfield", "maja@example.org", true},
                {2, "Okafor", "Daniel", "Springfield", "daniel@example.org", true}});
    appendRows(library, "BorrowerNum", {"BorrowerNum"}, {{2}});
}

} // namespace setup
