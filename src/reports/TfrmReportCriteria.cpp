#include "reports/TfrmReportCriteria.h"

#include "data/TdmTamblorMain.h"
#include "dbengine/Field.h"
#include "dbengine/Table.h"
#include "dbwidgets/DateEdit.h"
#include "dbwidgets/FormHelpers.h"
#include "dbwidgets/SharedActions.h"
#include "platform/ShellOpenAction.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QStringList Instruments{"Bagpipe",   "Bassoon",   "Brass",    "Cello",    "Clarinet",   "Crumhorn",
                              "Euphonium", "Flageolet", "Flute",    "French horn", "Horn",    "Hornpipe",
                              "Koudi",     "Lute",      "Oboe",     "Percussion", "Piano",    "Piccolo",
                              "Recorder",  "Sackbut",   "Saxophone", "Shinobue", "Timpani",   "Trombone",
                              "Trumpet",   "Tuba",      "Veena",    "Viola",    "Violin",     "Voice"};

const char* const DateMatches[] = {"after", "before", "on"};

template <typename W>
W* named(W* w, const QString& name)
{
    w->setObjectName(name);
    return w;
}

} // namespace

TOKBottomDlg::TOKBottomDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("OKBottomDlg");
    setWindowTitle("Dialog");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    Bevel1 = named(new QFrame(this), "Bevel1");
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    bevelLayout = new QVBoxLayout(Bevel1);
    layout->addWidget(Bevel1);
    buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    OKBtn = named(new QPushButton("OK", this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = named(new QPushButton("Cancel", this), "CancelBtn");
    CancelBtn->setAutoDefault(false);
    buttonRow->addWidget(OKBtn);
    buttonRow->addWidget(CancelBtn);
    layout->addLayout(buttonRow);
    layout->setSizeConstraint(QLayout::SetFixedSize);   // a fixed border; Qt centres a dialog on its screen
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmReportCriteria::TfrmReportCriteria(TdmTamblorMain& dataModule, const QString& title, QWidget* parent)
    : TOKBottomDlg(parent), dm(dataModule), libraryTitle(title)
{
    setObjectName("frmReportCriteria");
    setWindowTitle("Report Criteria");
    setFont(QFont("Arial", 9));
    buildControls();
    // OK closes the dialog through its handler, once the results are written.
    OKBtn->disconnect(this);
    connect(OKBtn, &QPushButton::clicked, this, dbw::guardedSlot([this] { OKBtnClick(); }));
    connect(HelpBtn, &QPushButton::clicked, this, dbw::guardedSlot([this] { HelpBtnClick(); }));
    connect(cbLastPlayed, &QCheckBox::clicked, this, dbw::guardedSlot([this] { cbLastPlayedClick(); }));
    for (QComboBox* list : cbFindFieldNames)
        connect(list, &QComboBox::currentIndexChanged, this, dbw::guardedSlot([this, list] { PopulateValueMenu(list); }));
    FormCreate();
}

void TfrmReportCriteria::buildControls()
{
    GroupBox1 = named(new QGroupBox("Select a report type...", Bevel1), "GroupBox1");
    bevelLayout->addWidget(GroupBox1);
    HelpBtn = named(new QPushButton("&Help", this), "HelpBtn");
    HelpBtn->setAutoDefault(false);
    buttonRow->addWidget(HelpBtn);

    auto* grid = new QGridLayout(GroupBox1);
    int row = 0;
    ckbSortedBy = named(new QCheckBox("Create a report sorted by...", GroupBox1), "ckbSortedBy");
    grid->addWidget(ckbSortedBy, row++, 0, 1, 4);
    const char* const sortCaptions[] = {"First:", "Second:", "Third:", "Fourth:"};
    for (int n = 0; n < 4; ++n) {
        cbSortFieldNames[size_t(n)] = named(new QComboBox(GroupBox1), QString("cbSortFieldNames%1").arg(n + 1));
        grid->addWidget(new QLabel(sortCaptions[n], GroupBox1), row + n / 2, (n % 2) * 2);
        grid->addWidget(cbSortFieldNames[size_t(n)], row + n / 2, (n % 2) * 2 + 1);
    }
    row += 2;
    ckbFoundBy = named(new QCheckBox("Create a report where...", GroupBox1), "ckbFoundBy");
    grid->addWidget(ckbFoundBy, row++, 0, 1, 4);
    for (int n = 0; n < 3; ++n, ++row) {
        cbFindFieldNames[size_t(n)] = named(new QComboBox(GroupBox1), QString("cbFindFieldNames%1").arg(n + 1));
        cbFindFieldValue[size_t(n)] = named(new QComboBox(GroupBox1), QString("cbFindFieldValue%1").arg(n + 1));
        cbFindFieldValue[size_t(n)]->setEditable(true);
        cbFindFieldValue[size_t(n)]->setInsertPolicy(QComboBox::NoInsert);
        grid->addWidget(cbFindFieldNames[size_t(n)], row, 0, 1, 2);
        grid->addWidget(new QLabel("is", GroupBox1), row, 2, Qt::AlignRight);
        grid->addWidget(cbFindFieldValue[size_t(n)], row, 3);
    }
    cbLastPlayed = named(new QCheckBox("Last date performed is", GroupBox1), "cbLastPlayed");
    rgDateMatchType = named(new QGroupBox(GroupBox1), "rgDateMatchType");
    dateMatch = new QButtonGroup(this);
    auto* matches = new QHBoxLayout(rgDateMatchType);
    const char* const matchNames[] = {"rbAfter", "rbBefore", "rbOn"};
    for (int i = 0; i < 3; ++i) {
        auto* b = named(new QRadioButton(DateMatches[i], rgDateMatchType), matchNames[i]);
        dateMatch->addButton(b, i);
        matches->addWidget(b);
    }
    dateMatch->button(0)->setChecked(true);
    rgDateMatchType->hide();
    dtpLastPlayed = named(new dbw::DateEdit(GroupBox1), "dtpLastPlayed");
    dtpLastPlayed->setNullableDate(QDate(1899, 12, 30));
    dtpLastPlayed->hide();
    grid->addWidget(cbLastPlayed, row, 0, 1, 2);
    grid->addWidget(rgDateMatchType, row, 2, 1, 2);
    grid->addWidget(dtpLastPlayed, ++row, 3);
    ++row;
    edPartGrouping = named(new QLineEdit(GroupBox1), "edPartGrouping");
    grid->addWidget(new QLabel("Part grouping is", GroupBox1), row, 0, 1, 2);
    grid->addWidget(edPartGrouping, row++, 2, 1, 2);
    cbPartInstrument = named(new QComboBox(GroupBox1), "cbPartInstrument");
    cbPartInstrument->setEditable(true);
    cbPartInstrument->setInsertPolicy(QComboBox::NoInsert);
    cbPartInstrument->addItems(Instruments);
    cbPartInstrument->setCurrentIndex(-1);
    cbPartInstrument->setEditText({});
    grid->addWidget(new QLabel("The piece contains this instrument:", GroupBox1), row, 0, 1, 2);
    grid->addWidget(cbPartInstrument, row, 2, 1, 2);
}

void TfrmReportCriteria::FormCreate()
{
    ckbSortedBy->setChecked(true);
    PopulateFieldNameMenus();
}

void TfrmReportCriteria::PopulateFieldNameMenus()
{
    const QStringList sortable = criteriaSortFields();
    for (QComboBox* list : cbSortFieldNames) {
        list->clear();
        list->addItems(sortable);
        list->setCurrentIndex(-1);
    }
    const QStringList comparable = criteriaFindFields();
    for (QComboBox* list : cbFindFieldNames) {
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(comparable);
        list->setCurrentIndex(-1);
    }
}

void TfrmReportCriteria::PopulateValueMenu(QComboBox* findList)
{
    const auto at = std::find(cbFindFieldNames.begin(), cbFindFieldNames.end(), findList);
    if (at == cbFindFieldNames.end())
        return;
    QComboBox* values = cbFindFieldValue[size_t(at - cbFindFieldNames.begin())];
    const QString pickList = criteriaPickList(findList->currentText());
    db::Table* table = nullptr;
    for (db::Table* t : {dm.tblkComposer, dm.tblkGenre, dm.tblkGroupType, dm.tblkStyle, dm.tblkNationality})
        if (!pickList.isEmpty() && t->tableName().compare(pickList, Qt::CaseInsensitive) == 0)
            table = t;
    // A field without a pick list keeps the values and the text already there.
    if (!table)
        return;
    values->clear();
    values->setEditText({});
    if (!table->isActive())
        table->open();
    QStringList names;
    for (table->first(); !table->eof(); table->next()) {
        const QString name = table->field(0).asString();
        // A row without a name offers nothing to choose.
        if (!name.trimmed().isEmpty())
            names << name;
    }
    values->addItems(names);
    // The list drops down wide enough for whole names, beyond the box's own width.
    values->view()->setMinimumWidth(values->view()->sizeHintForColumn(0) + 24);
    values->setCurrentIndex(-1);
    values->setEditText({});
}

void TfrmReportCriteria::cbLastPlayedClick()
{
    const bool on = cbLastPlayed->isChecked();
    rgDateMatchType->setVisible(on);
    dtpLastPlayed->setVisible(on);
}

void TfrmReportCriteria::HelpBtnClick()
{
    // The dialog has no help topic of its own: the help opens at its contents.
    ShellOpenAction* help = sharedActions().HelpContents1;
    if (help && !help->target().isEmpty())
        help->execute();
}

ReportCriteria TfrmReportCriteria::criteria() const
{
    ReportCriteria c;
    c.sortedBy = ckbSortedBy->isChecked();
    for (size_t n = 0; n < cbSortFieldNames.size(); ++n)
        c.sortFields[n] = cbSortFieldNames[n]->currentIndex() < 0 ? QString() : cbSortFieldNames[n]->currentText();
    c.foundBy = ckbFoundBy->isChecked();
    for (size_t n = 0; n < cbFindFieldNames.size(); ++n) {
        c.findFields[n] = cbFindFieldNames[n]->currentIndex() < 0 ? QString() : cbFindFieldNames[n]->currentText();
        c.findValues[n] = cbFindFieldValue[n]->currentText();
    }
    // The date takes part exactly when its picker is showing.
    c.lastPlayed = !dtpLastPlayed->isHidden();
    c.dateMatch = DateMatches[std::max(0, dateMatch->checkedId())];
    c.lastPlayedDate = dtpLastPlayed->date();
    c.partGrouping = edPartGrouping->text();
    c.instrument = cbPartInstrument->currentText();
    return c;
}

void TfrmReportCriteria::OKBtnClick()
{
    built = platform::guarded([this] {
        const CriteriaStatements statements = buildCriteriaStatements(criteria(), libraryTitle);
        CriteriaText = statements.criteriaText;
        buildCriteriaResults(dm, statements);
    });
    if (built)
        accept();
    else
        reject();
}
