/*
 * Builds the basic-information tab of the candidate editor: personal data, native place and
 * birthplace, a three-level discipline chain, two nomination-history check lists and a photo,
 * bound mostly to DSCandidate with the photo on DSExtraInfo. The constructor creates the widgets
 * and three discipline queries with their sources. setUp, after BaseTab::setUp has bound the
 * sources to datasets, opens those queries against the candidate row, hangs onChange handlers on
 * candidate fields and binds the history boxes once their years are loaded. Changing a discipline
 * level clears the level below, and a country other than ID 1 disables and clears province and
 * district. District lists are refilled from the chosen province whenever a district box gains
 * focus from outside its own drop-down.
 */
#include "candidate_info_tab.h"

#include "candidate/photo.h"
#include "shell/base_page.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "data/engine/query.h"
#include "data/data_module.h"
#include "widgets/db_editors.h"
#include "widgets/dialogs.h"
#include "widgets/popup_editors.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;
using data::DataModule;

namespace {

// Three discipline levels, each split into a SELECT part and a FROM/WHERE part; the constructor
// joins them with a newline and adds ORDER BY 编码. Each level is filtered by a named parameter that
// matches the candidate column listed at the same index in kDisciplineParents, so entry i lists
// the children of what the candidate chose one level up.
const char* const kDisciplineLists[][2] = {
    {"SELECT ID, 学部ID, 编码, 名称, (编码 || ' - ' || 名称) as Name", "FROM 视图一级学科\nWHERE 学部ID=:拟提名学部ID"},
    {"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name, 父学科ID", "FROM 视图二级学科\nWHERE 父学科ID=:一级学科ID"},
    {"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name, 父学科ID", "FROM 视图三级学科\nWHERE 父学科ID=:二级学科ID"},
};

// The candidate column each discipline list takes its parameter from.
const char* const kDisciplineParents[] = {"拟提名学部ID", "一级学科ID", "二级学科ID"};

// Turns a UTF-8 literal, such as the Chinese column names, into a QString.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// One item of a comma-delimited list: quoted when it holds a blank, a control character,
// a quote or the delimiter, with inner quotes doubled.
QString delimitedItem(const QString& item, QChar delimiter)
{
    // Example with delimiter ',': 2019 comes back unchanged, a b becomes "a b", and x"y becomes
    // "x""y"; the test c <= ' ' covers blanks and control characters alike.
    bool quote = false;
    for (const QChar c : item)
        if (c <= QLatin1Char(' ') || c == QLatin1Char('"') || c == delimiter)
            quote = true;
    if (!quote)
        return item;
    QString escaped = item;
    escaped.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

bool isHomeCountry(const DataSet* ds, const char* countryField)
{
    // True only when the dataset exists and is open, has the field, and the field holds 1; a
    // closed or missing dataset, a missing field or a null value all count as not home.
    const Field* field = ds && ds->active() ? ds->findField(u8(countryField)) : nullptr;
    return field && !field->isNull() && field->asInteger() == 1;
}

// A caption and its editor side by side in a grid row.
void addPair(QGridLayout* grid, int row, int column, const QString& caption, QWidget* editor)
{
    // Each logical column takes two grid columns, the caption at 2c and the editor at 2c+1, so
    // column 1 lands in grid columns 2 and 3; this is why callers stretch only the odd grid
    // columns.
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(editor);
    grid->addWidget(label, row, column * 2);
    grid->addWidget(editor, row, column * 2 + 1);
}

} // namespace

CandidateInfoTab::CandidateInfoTab(QWidget* parent) : BaseTab(parent)
{
    // Both sources start unbound; BaseTab::setUp later attaches them by name stem, so these object
    // names decide which datasets they get.
    DSCandidate = new DataSource(nullptr, this);
    DSCandidate->setObjectName(QStringLiteral("DSCandidate"));
    DSExtraInfo = new DataSource(nullptr, this);
    DSExtraInfo->setObjectName(QStringLiteral("DSExtraInfo"));

    // These pointer tables let one loop create the three query/source pairs; index i serves
    // discipline level i+1.
    Query** queries[] = {&QuerySubject1, &QuerySubject2, &QuerySubject3};
    DataSource** sources[] = {&DSSubject1, &DSSubject2, &DSSubject3};
    for (int i = 0; i < 3; ++i) {
        // Without a DataModule the query gets no connection; it is not opened until setUp.
        Query* query = new Query(DataModule::exists() ? DataModule::shared().connection() : nullptr, this);
        query->setObjectName(QStringLiteral("disciplinesQuery()%1").arg(i + 1));
        query->setSql(u8(kDisciplineLists[i][0]) + QLatin1Char('\n') + u8(kDisciplineLists[i][1])
                      + QStringLiteral("\nORDER BY 编码"));
        // The lists only offer choices.
        auto* source = new DataSource(query, this);
        source->setObjectName(QStringLiteral("disciplinesSource()%1").arg(i + 1));
        source->setAutoEdit(false);
        *queries[i] = query;
        *sources[i] = source;
    }

    auto* layout = new QVBoxLayout(this);

    // Personal data, with the photo to the right.
    auto* top = new QHBoxLayout;
    auto* personal = new QWidget(this);
    auto* grid = new QGridLayout(personal);
    grid->setContentsMargins(0, 0, 0, 0);
    CBGender = new DBComboBox(false, personal);
    CBGender->setObjectName(QStringLiteral("CBGender"));
    CBGender->addItems({QStringLiteral("男"), QStringLiteral("女")});
    addPair(grid, 0, 0, QStringLiteral("性别"), CBGender);
    DEBirthday = new DBDateEdit(personal);
    DEBirthday->setObjectName(QStringLiteral("DEBirthday"));
    DEBirthday->setDateButtons(false);
    addPair(grid, 0, 1, QStringLiteral("出生日期（公历）"), DEBirthday);
    LCBNation = new DBLookupComboBox(personal);
    LCBNation->setObjectName(QStringLiteral("LCBNation"));
    LCBNation->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addPair(grid, 1, 0, QStringLiteral("民族"), LCBNation);
    CBIdType = new DBComboBox(false, personal);
    CBIdType->setObjectName(QStringLiteral("CBIdType"));
    CBIdType->addItems({QStringLiteral("居民身份证"), QStringLiteral("军官证"), QStringLiteral("护照"), QStringLiteral("其它")});
    addPair(grid, 1, 1, QStringLiteral("证件类型"), CBIdType);
    TEIdNumber = new DBTextEdit(personal);
    TEIdNumber->setObjectName(QStringLiteral("TEIdNumber"));
    addPair(grid, 2, 0, QStringLiteral("证件号码"), TEIdNumber);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // Native place and place of birth: country, province, district.
    const auto placeGroup = [this](const QString& title, const QString& stem, DBLookupComboBox*& country,
                                   DBLookupComboBox*& province, DBComboBox*& area) {
        auto* group = new QGroupBox(title, this);
        auto* placeGrid = new QGridLayout(group);
        country = new DBLookupComboBox(group);
        country->setObjectName(QStringLiteral("LCB%1Country").arg(stem));
        province = new DBLookupComboBox(group);
        province->setObjectName(QStringLiteral("LCB%1Province").arg(stem));
        area = new DBComboBox(true, group);
        area->setObjectName(QStringLiteral("CB%1Area").arg(stem));
        addPair(placeGrid, 0, 0, QStringLiteral("国家"), country);
        addPair(placeGrid, 0, 1, QStringLiteral("省市自治区"), province);
        addPair(placeGrid, 0, 2, QStringLiteral("区县市"), area);
        for (int column : {1, 3, 5})
            placeGrid->setColumnStretch(column, 1);
        return group;
    };
    GroupNativePlace = placeGroup(QStringLiteral("籍贯"), QStringLiteral("NativePlace"), LCBNativePlaceCountry,
                                  LCBNativePlaceProvince, CBNativePlaceArea);
    GroupBornPlace = placeGroup(QStringLiteral("出生地"), QStringLiteral("BornPlace"), LCBBornPlaceCountry,
                                LCBBornPlaceProvince, CBBornPlaceArea);

    LCBProfTitle = new DBLookupComboBox(personal);
    LCBProfTitle->setObjectName(QStringLiteral("LCBProfTitle"));
    addPair(grid, 2, 1, QStringLiteral("专业技术职务（职称）"), LCBProfTitle);

    auto* photoColumn = new QVBoxLayout;
    IPhoto = new DBImage(this);
    IPhoto->setObjectName(QStringLiteral("IPhoto"));
    IPhoto->setFixedSize(120, 160);
    // With this filter, a double-click on the photo reaches IPhotoDblClick through eventFilter.
    IPhoto->installEventFilter(this);
    photoColumn->addWidget(IPhoto, 0, Qt::AlignHCenter);
    photoColumn->addWidget(new QLabel(QStringLiteral("双击上传证件照"), this), 0, Qt::AlignHCenter);
    photoColumn->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(personal);
    left->addWidget(GroupNativePlace);
    left->addWidget(GroupBornPlace);
    top->addLayout(left, 1);
    top->addLayout(photoColumn);
    layout->addLayout(top);

    GroupSpeciality = new QGroupBox(QStringLiteral("专业信息"), this);
    auto* specialityGrid = new QGridLayout(GroupSpeciality);
    LCBSubject1 = new DBLookupComboBox(GroupSpeciality);
    LCBSubject1->setObjectName(QStringLiteral("LCBSubject1"));
    LCBSubject2 = new DBLookupComboBox(GroupSpeciality);
    LCBSubject2->setObjectName(QStringLiteral("LCBSubject2"));
    LCBSubject3 = new DBLookupComboBox(GroupSpeciality);
    LCBSubject3->setObjectName(QStringLiteral("LCBSubject3"));
    TESpeciality = new DBTextEdit(GroupSpeciality);
    TESpeciality->setObjectName(QStringLiteral("TESpeciality"));
    TESpeciality->setMaxLength(25);
    addPair(specialityGrid, 0, 0, QStringLiteral("一级学科"), LCBSubject1);
    addPair(specialityGrid, 0, 1, QStringLiteral("二级学科"), LCBSubject2);
    addPair(specialityGrid, 1, 0, QStringLiteral("三级学科"), LCBSubject3);
    addPair(specialityGrid, 1, 1, QStringLiteral("专业专长"), TESpeciality);
    specialityGrid->setColumnStretch(1, 1);
    specialityGrid->setColumnStretch(3, 1);
    layout->addWidget(GroupSpeciality);

    GroupHistory = new QGroupBox(QStringLiteral("曾作为两院有效候选人历史"), this);
    auto* historyGrid = new QGridLayout(GroupHistory);
    CCBEqvr = new DBCheckComboBox(GroupHistory);
    CCBEqvr->setObjectName(QStringLiteral("CCBEqvr"));
    CCBEtvn = new DBCheckComboBox(GroupHistory);
    CCBEtvn->setObjectName(QStringLiteral("CCBEtvn"));
    addPair(historyGrid, 0, 0, QStringLiteral("Qelmar提名"), CCBEqvr);
    addPair(historyGrid, 0, 1, QStringLiteral("Tesvon提名"), CCBEtvn);
    historyGrid->setColumnStretch(1, 1);
    historyGrid->setColumnStretch(3, 1);
    // Both history boxes share the CCBEqvr conversion functions; each lambda passes its own box,
    // so the items read are that box's own.
    for (DBCheckComboBox* box : {CCBEqvr, CCBEtvn}) {
        box->setDelimiter(QStringLiteral(","));
        box->editValueToStates = [this, box](const QVariant& value, QList<bool>& states) {
            CCBEqvrPropertiesEditValueToStates(*box, value, states);
        };
        box->statesToEditValue = [this, box](const QList<bool>& states) {
            return CCBEqvrPropertiesStatesToEditValue(*box, states);
        };
    }
    layout->addWidget(GroupHistory);
    layout->addStretch();

    // Focus arriving at either district box triggers a refill of its list in eventFilter.
    CBNativePlaceArea->installEventFilter(this);
    CBBornPlaceArea->installEventFilter(this);

    CBGender->setDataBinding(DSCandidate, QStringLiteral("性别"));
    DEBirthday->setDataBinding(DSCandidate, QStringLiteral("出生日期"));
    LCBNation->setDataBinding(DSCandidate, QStringLiteral("民族ID"));
    CBIdType->setDataBinding(DSCandidate, QStringLiteral("证件类型"));
    TEIdNumber->setDataBinding(DSCandidate, QStringLiteral("证件号码"));
    LCBNativePlaceCountry->setDataBinding(DSCandidate, QStringLiteral("籍贯国家ID"));
    LCBNativePlaceProvince->setDataBinding(DSCandidate, QStringLiteral("籍贯省市ID"));
    CBNativePlaceArea->setDataBinding(DSCandidate, QStringLiteral("籍贯地区"));
    LCBBornPlaceCountry->setDataBinding(DSCandidate, QStringLiteral("出生地国家ID"));
    LCBBornPlaceProvince->setDataBinding(DSCandidate, QStringLiteral("出生地省市ID"));
    CBBornPlaceArea->setDataBinding(DSCandidate, QStringLiteral("出生地地区"));
    LCBProfTitle->setDataBinding(DSCandidate, QStringLiteral("技术职称ID"));
    IPhoto->setDataBinding(DSExtraInfo, QStringLiteral("照片"));
    LCBSubject1->setDataBinding(DSCandidate, QStringLiteral("一级学科ID"));
    LCBSubject2->setDataBinding(DSCandidate, QStringLiteral("二级学科ID"));
    LCBSubject3->setDataBinding(DSCandidate, QStringLiteral("三级学科ID"));
    TESpeciality->setDataBinding(DSCandidate, QStringLiteral("专业专长"));
    LCBSubject1->setListSource(DSSubject1, QStringLiteral("ID"), QStringLiteral("名称"));
    LCBSubject2->setListSource(DSSubject2, QStringLiteral("ID"), QStringLiteral("名称"));
    LCBSubject3->setListSource(DSSubject3, QStringLiteral("ID"), QStringLiteral("名称"));
    // The look-up lists come from the shared data module; without one, these boxes are left with
    // no list source.
    if (DataModule::exists()) {
        LCBNation->setListSource(&DataModule::shared().ethnicGroupsSource(), QStringLiteral("ID"), QStringLiteral("名称"));
        LCBNativePlaceCountry->setListSource(&DataModule::shared().countriesSource(), QStringLiteral("ID"), QStringLiteral("名称"));
        LCBNativePlaceProvince->setListSource(&DataModule::shared().provincesSource(), QStringLiteral("ID"), QStringLiteral("名称"));
        LCBBornPlaceCountry->setListSource(&DataModule::shared().countriesSource(), QStringLiteral("ID"), QStringLiteral("名称"));
        LCBBornPlaceProvince->setListSource(&DataModule::shared().provincesSource(), QStringLiteral("ID"), QStringLiteral("名称"));
        LCBProfTitle->setListSource(&DataModule::shared().highProfTitlesSource(), QStringLiteral("ID"), QStringLiteral("名称"));
    }
}

// Runs only while the dataset is still open, because the fields are looked up by name; the five
// names are the ones given handlers in setUp.
CandidateInfoTab::~CandidateInfoTab()
{
    // The handlers point at this tab; the candidate dataset may outlive it.
    if (DataSet* candidate = DSCandidate->dataSet(); candidate && candidate->active())
        for (const char* name : {"拟提名学部ID", "一级学科ID", "二级学科ID", "籍贯国家ID", "出生地国家ID"})
            if (Field* field = candidate->findField(u8(name)))
                field->onChange = nullptr;
}

void CandidateInfoTab::setUp(const std::vector<DataSet*>& dataSets)
{
    // Runs first: it binds DSCandidate and DSExtraInfo to datasets, and everything below reads
    // DSCandidate->dataSet().
    BaseTab::setUp(dataSets);
    FTabCaption = QStringLiteral("基本资料");

    for (Query* query : {QuerySubject1, QuerySubject2, QuerySubject3}) {
        // With DSCandidate as master, each discipline query works against the current candidate
        // row before it is opened.
        query->setMasterSource(DSCandidate);
        query->open();
    }
    // The detail queries follow posts and scrolls by themselves; a value changed while the
    // row is still being edited is followed here.
    connect(DSCandidate, &DataSource::fieldChanged, this, &CandidateInfoTab::followCandidate);

    DataSet* candidate = DSCandidate->dataSet();
    // fieldByName is used here, so each of these five columns is required to exist in the
    // candidate dataset.
    candidate->fieldByName(QStringLiteral("拟提名学部ID")).onChange = [this](Field& f) { OnPretentDepChange(f); };
    candidate->fieldByName(QStringLiteral("一级学科ID")).onChange = [this](Field& f) { OnSubject1Change(f); };
    candidate->fieldByName(QStringLiteral("二级学科ID")).onChange = [this](Field& f) { OnSubject2Change(f); };
    candidate->fieldByName(QStringLiteral("籍贯国家ID")).onChange = [this](Field& f) { OnNativePlaceCountryChange(f); };
    candidate->fieldByName(QStringLiteral("出生地国家ID")).onChange = [this](Field& f) { OnBornPlaceCountryChange(f); };

    // Sets the province and district editors for the row that is already loaded.
    enablePlaceEditors();
    // Cancelling or reloading the row brings back other countries.
    connect(DSCandidate, &DataSource::stateChanged, this, &CandidateInfoTab::enablePlaceEditors);
    connect(DSCandidate, &DataSource::rowsChanged, this, &CandidateInfoTab::enablePlaceEditors);

    fillHistoryItems(CCBEqvr, QStringLiteral("SELECT 年 FROM 字典Qelmar提名年份 ORDER BY 年"));
    fillHistoryItems(CCBEtvn, QStringLiteral("SELECT 年 FROM 字典Tesvon提名年份 ORDER BY 年"));
    // Bound once the items are there, so the first value shows its ticks.
    CCBEqvr->setDataBinding(DSCandidate, QStringLiteral("Qelmar提名历史"));
    CCBEtvn->setDataBinding(DSCandidate, QStringLiteral("Tesvon提名历史"));
}

void CandidateInfoTab::fillHistoryItems(DBCheckComboBox* box, const QString& sql)
{
    // The shared scratch query is closed before and after use, so it is left closed for other
    // callers; the years are added in ascending order.
    Query& temp = DataModule::shared().scratchQuery();
    temp.close();
    temp.setSql(sql);
    temp.open();
    for (temp.first(); !temp.eof(); temp.next())
        box->addItem(temp.fieldByName(QStringLiteral("年")).asString());
    temp.close();
}

void CandidateInfoTab::followCandidate(Field* field)
{
    if (!field)
        return;
    Query* queries[] = {QuerySubject1, QuerySubject2, QuerySubject3};
    for (int i = 0; i < 3; ++i) {
        // Example: a change to 一级学科ID matches index 1, so only QuerySubject2 is reopened and picks
        // up the new parent; queries that are not yet open are skipped.
        if (field->fieldName() != u8(kDisciplineParents[i]) || !queries[i]->active())
            continue;
        queries[i]->close();
        queries[i]->open();
    }
}

// ---- discipline chain ----------------------------------------------------------------

void CandidateInfoTab::OnPretentDepChange(Field& field)
{
    // The first level belongs to the old division; clearing it clears the levels below.
    field.dataSet().fieldByName(QStringLiteral("一级学科ID")).clear();
}

// Part of the cascade: a new first level clears the second, and that clear reaches
// OnSubject2Change, which clears the third.
void CandidateInfoTab::OnSubject1Change(Field& field)
{
    field.dataSet().fieldByName(QStringLiteral("二级学科ID")).clear();
}

void CandidateInfoTab::OnSubject2Change(Field& field)
{
    field.dataSet().fieldByName(QStringLiteral("三级学科ID")).clear();
}

// ---- country rule --------------------------------------------------------------------

void CandidateInfoTab::enablePlaceEditors()
{
    const DataSet* candidate = DSCandidate->dataSet();
    const bool native = isHomeCountry(candidate, "籍贯国家ID");
    LCBNativePlaceProvince->setEnabled(native);
    CBNativePlaceArea->setEnabled(native);
    const bool born = isHomeCountry(candidate, "出生地国家ID");
    LCBBornPlaceProvince->setEnabled(born);
    CBBornPlaceArea->setEnabled(born);
}

void CandidateInfoTab::clearPlace(const char* provinceField, const char* districtField)
{
    DataSet* candidate = DSCandidate->dataSet();
    // Puts the row into edit mode before clearing fields; an edit already in progress is kept as
    // it is.
    if (!candidate->isEditing())
        candidate->edit();
    candidate->fieldByName(u8(provinceField)).clear();
    candidate->fieldByName(u8(districtField)).clear();
}

// Country 1 keeps province and district; a null value or any other ID, such as 2, clears both and
// disables their editors.
void CandidateInfoTab::OnNativePlaceCountryChange(Field& field)
{
    enablePlaceEditors();
    // Province and district only exist in the home country.
    if (field.isNull() || field.asInteger() != 1)
        clearPlace("籍贯省市ID", "籍贯地区");
}

void CandidateInfoTab::OnBornPlaceCountryChange(Field& field)
{
    enablePlaceEditors();
    if (field.isNull() || field.asInteger() != 1)
        clearPlace("出生地省市ID", "出生地地区");
}

// ---- district lists ------------------------------------------------------------------

void CandidateInfoTab::fillDistricts(DBComboBox* box, const char* provinceField)
{
    const DataSet* candidate = DSCandidate->dataSet();
    // An unset province (a closed dataset, a missing field or a null value) passes 0 as the query
    // parameter.
    const Field* province = candidate && candidate->active() ? candidate->findField(u8(provinceField)) : nullptr;
    Query districts(DataModule::shared().connection());
    districts.setSql(QStringLiteral("SELECT ID, 名称 as Name   FROM 字典省市地区  WHERE 属地ID=:province  ORDER BY 编码"));
    districts.setParam(QStringLiteral("province"), province && !province->isNull() ? province->asInteger() : 0);
    districts.open();
    // Refilling a list moves its text to the first item; what the field holds stays shown.
    const QString shown = box->currentText();
    // Blocks the box's signals until the function returns, so neither the refill nor the restored
    // text is reported as an edit.
    const QSignalBlocker blocker(box);
    BasePage::fillComboBox(box, districts, QStringLiteral("ID"), QStringLiteral("Name"), QString());
    // findText gives -1 when the text is not among the new items, so no item is selected;
    // setEditText still keeps the text in view.
    box->setCurrentIndex(box->findText(shown));
    box->setEditText(shown);
}

void CandidateInfoTab::CBNativePlaceAreaEnter()
{
    fillDistricts(CBNativePlaceArea, "籍贯省市ID");
}

void CandidateInfoTab::CBBornPlaceAreaEnter()
{
    fillDistricts(CBBornPlaceArea, "出生地省市ID");
}

bool CandidateInfoTab::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the double-click, so the image editor does not also handle it.
    if (event->type() == QEvent::MouseButtonDblClick && watched == IPhoto) {
        IPhotoDblClick();
        return true;
    }
    // Entering the editor from elsewhere, not coming back from its own drop-down.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == CBNativePlaceArea)
            CBNativePlaceAreaEnter();
        else if (watched == CBBornPlaceArea)
            CBBornPlaceAreaEnter();
    }
    return BaseTab::eventFilter(watched, event);
}

// ---- history check-lists -------------------------------------------------------------

void CandidateInfoTab::CCBEqvrPropertiesEditValueToStates(const DBCheckComboBox& sender, const QVariant& value,
                                                      QList<bool>& states) const
{
    // A null or empty stored value leaves the states as they were passed in.
    if (value.isNull() || value.toString().isEmpty())
        return;
    const QString stored = value.toString();
    const QStringList& items = sender.items();
    // An item is ticked when its text occurs anywhere in the stored string, so stored 2015,2019
    // ticks items 2015 and 2019; the loop stops at whichever of items and states is shorter.
    for (int i = 0; i < items.size() && i < states.size(); ++i)
        states[i] = stored.contains(items[i]);
}

QVariant CandidateInfoTab::CCBEqvrPropertiesStatesToEditValue(const DBCheckComboBox& sender,
                                                          const QList<bool>& states) const
{
    // Ticked items are quoted where needed and joined with commas, so ticks on 2015 and 2019 give
    // 2015,2019, and no ticks give an empty string.
    QStringList ticked;
    const QStringList& items = sender.items();
    for (int i = 0; i < items.size() && i < states.size(); ++i)
        if (states[i])
            ticked << delimitedItem(items[i], QLatin1Char(','));
    return ticked.join(QLatin1Char(','));
}

// ---- photo ---------------------------------------------------------------------------

void CandidateInfoTab::IPhotoDblClick()
{
    // The filter text uses a description|patterns form; an empty path means no file was chosen,
    // and nothing changes.
    const QString path = chooseOpenFile(QStringLiteral("选择照片文件"),
                                        QStringLiteral("JPEG 格式图片文件 (*.jpg; *.jpeg)|*.JPG;*.JPEG"));
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    QImage picture;
    // If loading fails, the function returns with nothing stored.
    if (!loadJpegToBitmap(picture, file.absolutePath(), file.fileName()))
        return;
    // Only photos wider than kPhotoWidth are shrunk, to exactly that width, with the height taken
    // from scaledPhotoHeight of the original size, into an RGB888 image.
    if (picture.width() > kPhotoWidth) {
        QImage scaled(kPhotoWidth, scaledPhotoHeight(picture.width(), picture.height()), QImage::Format_RGB888);
        scaleBitmapBilinear(picture, scaled);
        picture = scaled;
    }
    // Narrower photos are kept as they are.
    storePhoto(picture);
}

void CandidateInfoTab::storePhoto(const QImage& picture)
{
    // The photo is written and posted right away, rather than left with the row in edit mode.
    DataSet* extra = DSExtraInfo->dataSet();
    extra->edit(); // a missing supplementary row is inserted
    extra->fieldByName(QStringLiteral("照片")).setValue(bitmapFileImage(picture));
    extra->post();
}

} // namespace qvr
