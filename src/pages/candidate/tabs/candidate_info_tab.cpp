/*
 * Builds the 基本资料 tab: personal data with a photo, native place and birthplace, three discipline
 * levels and two nomination-history check-lists. Everything is bound to the Candidate source
 * except the photo, which goes to ExtraInfo. The three discipline queries form a chain: each is a
 * detail of the candidate source whose parameter is the level above. setUp opens them and installs
 * field onChange handlers that clear a level when its parent changes, and followCandidate reopens
 * a query when its parent changes mid-edit. Province and district editors are enabled only when
 * the country ID is 1, and another country clears them. District lists are refilled from the
 * chosen province whenever the editor gains focus from elsewhere. The destructor removes the
 * onChange handlers set up here, since the dataset may outlive the tab.
 */
#include "candidate_info_tab.h"

#include "candidate/photo.h"
#include "pages/candidate/entry_check.h"
#include "shell/base_page.h"

#include "core/value_checks.h"
#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "data/engine/query.h"
#include "widgets/db_editors.h"
#include "widgets/dialogs.h"
#include "widgets/popup_editors.h"

#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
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

// Each entry is a select list and a FROM/WHERE clause. The constructor joins them with a newline
// and appends ORDER BY 编码. Each :parameter has the name of the candidate column it reads, and Name
// shows "编码 - 名称".
const char* const kDisciplineLists[][2] = {
    {"SELECT ID, 学部ID, 编码, 名称, (编码 || ' - ' || 名称) as Name", "FROM 视图一级学科\nWHERE 学部ID=:拟提名学部ID"},
    {"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name, 父学科ID",
     "FROM 视图二级学科\nWHERE 父学科ID=:一级学科ID"},
    {"SELECT ID, 编码, 名称, (编码 || ' - ' || 名称) as Name, 父学科ID",
     "FROM 视图三级学科\nWHERE 父学科ID=:二级学科ID"},
};

// The candidate column each discipline list takes its parameter from.
const char* const kDisciplineParents[] = {"拟提名学部ID", "一级学科ID", "二级学科ID"};
// The candidate column of each level.
const char* const kDisciplineColumns[] = {"一级学科ID", "二级学科ID", "三级学科ID"};
// The start of each level's object names.
const char* const kDisciplineLevels[] = {"first", "second", "third"};

// The SQL and column names above are UTF-8 literals, so they go through this before use as
// QString.
QString u8(const char* text)
{
    return QString::fromUtf8(text);
}

// One item of a comma-delimited list: quoted when it holds a blank, a control character,
// a quote or the delimiter, with inner quotes doubled.
QString delimitedItem(const QString& item, QChar delimiter)
{
    // Anything at or below a blank, a quote or the delimiter forces quoting. With a comma
    // delimiter, "a,b" becomes "\"a,b\"", while an item with none of these is returned unchanged.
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
    // False for a null or inactive dataset, a missing field or a null value; true only for the
    // value 1.
    const Field* field = ds && ds->active() ? ds->findField(u8(countryField)) : nullptr;
    return field && !field->isNull() && field->asInteger() == 1;
}

// A caption and its editor side by side in a grid row.
void addPair(QGridLayout* grid, int row, int column, const QString& caption, QWidget* editor)
{
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setBuddy(editor);
    // Pair column c takes grid columns 2c and 2c+1, so the editors sit in columns 1, 3 and 5, the
    // ones the callers stretch.
    grid->addWidget(label, row, column * 2);
    grid->addWidget(editor, row, column * 2 + 1);
}

} // namespace

CandidateInfoTab::CandidateInfoTab(QWidget* parent) : BaseTab(parent)
{
    // Created without datasets. Their names, CandidateSource and ExtraInfoSource, let
    // BaseTab::setUp bind them.
    m_candidateSource = new DataSource(nullptr, this);
    m_candidateSource->setObjectName(sourceNameFor(QStringLiteral("Candidate")));
    m_extraInfoSource = new DataSource(nullptr, this);
    m_extraInfoSource->setObjectName(sourceNameFor(QStringLiteral("ExtraInfo")));

    std::array<DataSource*, 3> disciplineSources;
    for (int i = 0; i < 3; ++i) {
        // Without a DataModule the queries get no connection. They are only opened in setUp.
        Query* query = new Query(DataModule::exists() ? DataModule::shared().connection() : nullptr, this);
        query->setObjectName(u8(kDisciplineLevels[i]) + QStringLiteral("DisciplinesQuery"));
        query->setSql(u8(kDisciplineLists[i][0]) + QLatin1Char('\n') + u8(kDisciplineLists[i][1])
                      + QStringLiteral("\nORDER BY 编码"));
        // The lists only offer choices.
        auto* source = new DataSource(query, this);
        source->setObjectName(u8(kDisciplineLevels[i]) + QStringLiteral("DisciplinesSource"));
        source->setAutoEdit(false);
        m_disciplineQueries[size_t(i)] = query;
        disciplineSources[size_t(i)] = source;
    }

    auto* layout = new QVBoxLayout(this);

    // Personal data, with the photo to the right.
    auto* top = new QHBoxLayout;
    auto* personal = new QWidget(this);
    auto* grid = new QGridLayout(personal);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* genderBox = new DBComboBox(false, personal);
    genderBox->setObjectName(QStringLiteral("genderBox"));
    genderBox->addItems({QStringLiteral("男"), QStringLiteral("女")});
    addPair(grid, 0, 0, QStringLiteral("性别"), genderBox);
    auto* birthDateEdit = new DBDateEdit(personal);
    birthDateEdit->setObjectName(QStringLiteral("birthDateEdit"));
    birthDateEdit->setDateButtons(false);
    addPair(grid, 0, 1, QStringLiteral("出生日期（公历）"), birthDateEdit);
    auto* ethnicGroupList = new DBLookupComboBox(personal);
    ethnicGroupList->setObjectName(QStringLiteral("ethnicGroupList"));
    ethnicGroupList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    addPair(grid, 1, 0, QStringLiteral("民族"), ethnicGroupList);
    auto* idTypeBox = new DBComboBox(false, personal);
    idTypeBox->setObjectName(QStringLiteral("idTypeBox"));
    idTypeBox->addItems(
        {QStringLiteral("居民身份证"), QStringLiteral("军官证"), QStringLiteral("护照"), QStringLiteral("其它")});
    addPair(grid, 1, 1, QStringLiteral("证件类型"), idTypeBox);
    auto* idNumberEdit = new DBTextEdit(personal);
    idNumberEdit->setObjectName(QStringLiteral("idNumberEdit"));
    addPair(grid, 2, 0, QStringLiteral("证件号码"), idNumberEdit);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    // Native place and place of birth: country, province, district.
    const auto placeGroup = [this](const QString& title, const QString& stem, DBLookupComboBox*& country,
                                   DBLookupComboBox*& province, DBComboBox*& district) {
        auto* group = new QGroupBox(title, this);
        auto* placeGrid = new QGridLayout(group);
        country = new DBLookupComboBox(group);
        country->setObjectName(stem + QStringLiteral("CountryList"));
        province = new DBLookupComboBox(group);
        province->setObjectName(stem + QStringLiteral("ProvinceList"));
        district = new DBComboBox(true, group);
        district->setObjectName(stem + QStringLiteral("DistrictBox"));
        addPair(placeGrid, 0, 0, QStringLiteral("国家"), country);
        addPair(placeGrid, 0, 1, QStringLiteral("省市自治区"), province);
        addPair(placeGrid, 0, 2, QStringLiteral("区县市"), district);
        for (int column : {1, 3, 5})
            placeGrid->setColumnStretch(column, 1);
        return group;
    };
    DBLookupComboBox* nativeCountryList = nullptr;
    DBLookupComboBox* birthCountryList = nullptr;
    QGroupBox* nativePlaceGroup = placeGroup(QStringLiteral("籍贯"), QStringLiteral("native"), nativeCountryList,
                                             m_nativeProvinceList, m_nativeDistrictBox);
    QGroupBox* birthPlaceGroup = placeGroup(QStringLiteral("出生地"), QStringLiteral("birth"), birthCountryList,
                                            m_birthProvinceList, m_birthDistrictBox);

    auto* professionalTitleList = new DBLookupComboBox(personal);
    professionalTitleList->setObjectName(QStringLiteral("professionalTitleList"));
    addPair(grid, 2, 1, QStringLiteral("专业技术职务（职称）"), professionalTitleList);

    auto* photoColumn = new QVBoxLayout;
    m_photoImage = new DBImage(this);
    m_photoImage->setObjectName(QStringLiteral("photoImage"));
    m_photoImage->setFixedSize(120, 160);
    // The filter turns a double-click on the photo into choosePhoto.
    m_photoImage->installEventFilter(this);
    photoColumn->addWidget(m_photoImage, 0, Qt::AlignHCenter);
    photoColumn->addWidget(new QLabel(QStringLiteral("双击上传证件照"), this), 0, Qt::AlignHCenter);
    photoColumn->addStretch();

    auto* left = new QVBoxLayout;
    left->addWidget(personal);
    left->addWidget(nativePlaceGroup);
    left->addWidget(birthPlaceGroup);
    top->addLayout(left, 1);
    top->addLayout(photoColumn);
    layout->addLayout(top);

    auto* specialityGroup = new QGroupBox(QStringLiteral("专业信息"), this);
    auto* specialityGrid = new QGridLayout(specialityGroup);
    std::array<DBLookupComboBox*, 3> disciplineLists;
    for (int i = 0; i < 3; ++i) {
        disciplineLists[size_t(i)] = new DBLookupComboBox(specialityGroup);
        disciplineLists[size_t(i)]->setObjectName(u8(kDisciplineLevels[i]) + QStringLiteral("DisciplineList"));
    }
    auto* specialityEdit = new DBTextEdit(specialityGroup);
    specialityEdit->setObjectName(QStringLiteral("specialityEdit"));
    specialityEdit->setMaxLength(25);
    addPair(specialityGrid, 0, 0, QStringLiteral("一级学科"), disciplineLists[0]);
    addPair(specialityGrid, 0, 1, QStringLiteral("二级学科"), disciplineLists[1]);
    addPair(specialityGrid, 1, 0, QStringLiteral("三级学科"), disciplineLists[2]);
    addPair(specialityGrid, 1, 1, QStringLiteral("专业专长"), specialityEdit);
    specialityGrid->setColumnStretch(1, 1);
    specialityGrid->setColumnStretch(3, 1);
    layout->addWidget(specialityGroup);

    auto* historyGroup = new QGroupBox(QStringLiteral("曾作为两院有效候选人历史"), this);
    auto* historyGrid = new QGridLayout(historyGroup);
    m_qelmarHistoryBox = new DBCheckComboBox(historyGroup);
    m_qelmarHistoryBox->setObjectName(QStringLiteral("qelmarHistoryBox"));
    m_tesvonHistoryBox = new DBCheckComboBox(historyGroup);
    m_tesvonHistoryBox->setObjectName(QStringLiteral("tesvonHistoryBox"));
    addPair(historyGrid, 0, 0, QStringLiteral("Qelmar提名"), m_qelmarHistoryBox);
    addPair(historyGrid, 0, 1, QStringLiteral("Tesvon提名"), m_tesvonHistoryBox);
    historyGrid->setColumnStretch(1, 1);
    historyGrid->setColumnStretch(3, 1);
    // Both boxes store the ticked years as one comma-delimited text value, converted by
    // ticksFromHistory and historyFromTicks.
    for (DBCheckComboBox* box : {m_qelmarHistoryBox, m_tesvonHistoryBox}) {
        box->setDelimiter(QStringLiteral(","));
        box->editValueToStates
            = [this, box](const QVariant& value, QList<bool>& states) { ticksFromHistory(*box, value, states); };
        box->statesToEditValue = [this, box](const QList<bool>& states) { return historyFromTicks(*box, states); };
    }
    layout->addWidget(historyGroup);
    layout->addStretch();

    // The filter refills each district list from its province when the box gains focus.
    m_nativeDistrictBox->installEventFilter(this);
    m_birthDistrictBox->installEventFilter(this);

    genderBox->setDataBinding(m_candidateSource, QStringLiteral("性别"));
    birthDateEdit->setDataBinding(m_candidateSource, QStringLiteral("出生日期"));
    ethnicGroupList->setDataBinding(m_candidateSource, QStringLiteral("民族ID"));
    idTypeBox->setDataBinding(m_candidateSource, QStringLiteral("证件类型"));
    idNumberEdit->setDataBinding(m_candidateSource, QStringLiteral("证件号码"));
    nativeCountryList->setDataBinding(m_candidateSource, QStringLiteral("籍贯国家ID"));
    m_nativeProvinceList->setDataBinding(m_candidateSource, QStringLiteral("籍贯省市ID"));
    m_nativeDistrictBox->setDataBinding(m_candidateSource, QStringLiteral("籍贯地区"));
    birthCountryList->setDataBinding(m_candidateSource, QStringLiteral("出生地国家ID"));
    m_birthProvinceList->setDataBinding(m_candidateSource, QStringLiteral("出生地省市ID"));
    m_birthDistrictBox->setDataBinding(m_candidateSource, QStringLiteral("出生地地区"));
    professionalTitleList->setDataBinding(m_candidateSource, QStringLiteral("技术职称ID"));
    m_photoImage->setDataBinding(m_extraInfoSource, QStringLiteral("照片"));
    disciplineLists[0]->setDataBinding(m_candidateSource, QStringLiteral("一级学科ID"));
    disciplineLists[1]->setDataBinding(m_candidateSource, QStringLiteral("二级学科ID"));
    disciplineLists[2]->setDataBinding(m_candidateSource, QStringLiteral("三级学科ID"));
    specialityEdit->setDataBinding(m_candidateSource, QStringLiteral("专业专长"));
    // Checked where they are typed; the editor's save refuses the same wrong birth date.
    refuseWhenLeft(birthDateEdit->lineEdit(), [birthDateEdit] {
        return data::birthDateProblem(QStringLiteral("出生日期"), birthDateEdit->date());
    });
    // Passports and older numbers vary: a number that looks wrong is only a warning.
    warnWhenLeft(
        idNumberEdit,
        [idTypeBox, idNumberEdit, birthDateEdit, genderBox] {
            return idNumberWarning(idTypeBox->currentText(), idNumberEdit->text(), birthDateEdit->date(),
                                   genderBox->currentText());
        },
        QString::fromUtf8(kKeepIdNumberQuestion));
    // Each level lists its own query's rows, keyed by ID and showing 名称.
    for (size_t i = 0; i < 3; ++i)
        disciplineLists[i]->setListSource(disciplineSources[i], QStringLiteral("ID"), QStringLiteral("名称"));
    // Without a DataModule these lookup lists have no list source.
    if (DataModule::exists()) {
        DataModule& module = DataModule::shared();
        ethnicGroupList->setListSource(&module.ethnicGroupsSource(), QStringLiteral("ID"), QStringLiteral("名称"));
        nativeCountryList->setListSource(&module.countriesSource(), QStringLiteral("ID"), QStringLiteral("名称"));
        m_nativeProvinceList->setListSource(&module.provincesSource(), QStringLiteral("ID"), QStringLiteral("名称"));
        birthCountryList->setListSource(&module.countriesSource(), QStringLiteral("ID"), QStringLiteral("名称"));
        m_birthProvinceList->setListSource(&module.provincesSource(), QStringLiteral("ID"), QStringLiteral("名称"));
        professionalTitleList->setListSource(&module.highProfTitlesSource(), QStringLiteral("ID"),
                                             QStringLiteral("名称"));
    }
}

CandidateInfoTab::~CandidateInfoTab()
{
    // The handlers point at this tab; the candidate dataset may outlive it.
    if (DataSet* candidate = m_candidateSource->dataSet(); candidate && candidate->active())
        for (const char* name : {"拟提名学部ID", "一级学科ID", "二级学科ID", "籍贯国家ID", "出生地国家ID"})
            if (Field* field = candidate->findField(u8(name)))
                field->onChange = nullptr;
}

void CandidateInfoTab::setUp(const std::vector<DataSet*>& dataSets)
{
    // Must run first: it gives m_candidateSource its dataset, which the code below uses without a
    // null check.
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("基本资料"));

    for (Query* query : m_disciplineQueries) {
        // Each query takes its parameter from the current candidate row before it is opened.
        query->setMasterSource(m_candidateSource);
        query->open();
    }
    // The detail queries follow posts and scrolls by themselves; a value changed while the
    // row is still being edited is followed here.
    connect(m_candidateSource, &DataSource::fieldChanged, this, &CandidateInfoTab::followCandidate);

    DataSet* candidate = m_candidateSource->dataSet();
    // The parent column of level i clears level i's column: 拟提名学部ID clears 一级学科ID, 一级学科ID clears
    // 二级学科ID, and 二级学科ID clears 三级学科ID.
    for (int level = 0; level < 3; ++level)
        candidate->field(u8(kDisciplineParents[level])).onChange
            = [this, level](Field& f) { clearDiscipline(f, level); };
    candidate->field(QStringLiteral("籍贯国家ID")).onChange = [this](Field& f) { applyNativeCountry(f); };
    candidate->field(QStringLiteral("出生地国家ID")).onChange = [this](Field& f) { applyBirthCountry(f); };

    // Sets the enabled state for the row shown now; the handlers and connections keep it current
    // later.
    enablePlaceEditors();
    // Cancelling or reloading the row brings back other countries.
    connect(m_candidateSource, &DataSource::stateChanged, this, &CandidateInfoTab::enablePlaceEditors);
    connect(m_candidateSource, &DataSource::rowsChanged, this, &CandidateInfoTab::enablePlaceEditors);

    // Items are filled before binding, per the comment below.
    fillHistoryItems(m_qelmarHistoryBox, QStringLiteral("SELECT 年 FROM 字典Qelmar提名年份 ORDER BY 年"));
    fillHistoryItems(m_tesvonHistoryBox, QStringLiteral("SELECT 年 FROM 字典Tesvon提名年份 ORDER BY 年"));
    // Bound once the items are there, so the first value shows its ticks.
    m_qelmarHistoryBox->setDataBinding(m_candidateSource, QStringLiteral("Qelmar提名历史"));
    m_tesvonHistoryBox->setDataBinding(m_candidateSource, QStringLiteral("Tesvon提名历史"));
}

void CandidateInfoTab::fillHistoryItems(DBCheckComboBox* box, const QString& sql)
{
    // The shared scratch query is closed before and after, so it is left closed for its next user;
    // years come in ascending order.
    Query& temp = DataModule::shared().scratchQuery();
    temp.close();
    temp.setSql(sql);
    temp.open();
    for (temp.first(); !temp.atEnd(); temp.next())
        box->addItem(temp.field(QStringLiteral("年")).asString());
    temp.close();
}

void CandidateInfoTab::followCandidate(Field* field)
{
    if (!field)
        return;
    // Only the query whose parameter column changed is reopened, and only if it is open: a new
    // 一级学科ID reopens the second-level list.
    for (size_t i = 0; i < m_disciplineQueries.size(); ++i) {
        Query* query = m_disciplineQueries[i];
        if (field->fieldName() != u8(kDisciplineParents[i]) || !query->active())
            continue;
        query->close();
        query->open();
    }
}

// ---- discipline chain ----------------------------------------------------------------

void CandidateInfoTab::clearDiscipline(Field& changed, int level)
{
    // A new division takes the first level, which clears the levels below in turn.
    changed.dataSet().field(u8(kDisciplineColumns[level])).clear();
}

// ---- country rule --------------------------------------------------------------------

void CandidateInfoTab::enablePlaceEditors()
{
    // Each place is judged on its own, so a foreign native place and a home birthplace can be
    // shown together.
    const DataSet* candidate = m_candidateSource->dataSet();
    const bool native = isHomeCountry(candidate, "籍贯国家ID");
    m_nativeProvinceList->setEnabled(native);
    m_nativeDistrictBox->setEnabled(native);
    const bool born = isHomeCountry(candidate, "出生地国家ID");
    m_birthProvinceList->setEnabled(born);
    m_birthDistrictBox->setEnabled(born);
}

void CandidateInfoTab::clearPlace(const char* provinceField, const char* districtField)
{
    DataSet* candidate = m_candidateSource->dataSet();
    // Enters edit mode only when the row is not already being edited, then clears both fields.
    if (!candidate->isEditing())
        candidate->edit();
    candidate->field(u8(provinceField)).clear();
    candidate->field(u8(districtField)).clear();
}

void CandidateInfoTab::applyNativeCountry(Field& country)
{
    enablePlaceEditors();
    // Both a null country and any ID other than 1 clear the province and district.
    if (country.isNull() || country.asInteger() != 1)
        clearPlace("籍贯省市ID", "籍贯地区");
}

void CandidateInfoTab::applyBirthCountry(Field& country)
{
    enablePlaceEditors();
    if (country.isNull() || country.asInteger() != 1)
        clearPlace("出生地省市ID", "出生地地区");
}

// ---- district lists ------------------------------------------------------------------

void CandidateInfoTab::fillDistricts(DBComboBox* box, const char* provinceField)
{
    const DataSet* candidate = m_candidateSource->dataSet();
    // With no active dataset, no province field or a null province, the parameter is 0.
    const Field* province = candidate && candidate->active() ? candidate->findField(u8(provinceField)) : nullptr;
    Query districts(DataModule::shared().connection());
    districts.setSql(
        QStringLiteral("SELECT ID, 名称 as Name   FROM 字典省市地区  WHERE 属地ID=:province  ORDER BY 编码"));
    districts.setParam(QStringLiteral("province"), province && !province->isNull() ? province->asInteger() : 0);
    districts.open();
    // Refilling a list moves its text to the first item; what the field holds stays shown.
    const QString shown = box->currentText();
    // Blocking the box's signals keeps the refill from reaching the bound field.
    const QSignalBlocker blocker(box);
    BasePage::fillComboBox(box, districts, QStringLiteral("ID"), QStringLiteral("Name"), QString());
    // If the shown text is not among the new items, findText gives -1, and setEditText still puts
    // the text back.
    box->setCurrentIndex(box->findText(shown));
    box->setEditText(shown);
}

bool CandidateInfoTab::eventFilter(QObject* watched, QEvent* event)
{
    // The double-click is consumed, so the image does nothing else with it.
    if (event->type() == QEvent::MouseButtonDblClick && watched == m_photoImage) {
        choosePhoto();
        return true;
    }
    // Entering the editor from elsewhere, not coming back from its own drop-down.
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        if (watched == m_nativeDistrictBox)
            fillDistricts(m_nativeDistrictBox, "籍贯省市ID");
        else if (watched == m_birthDistrictBox)
            fillDistricts(m_birthDistrictBox, "出生地省市ID");
    }
    // Every other event, including the focus event after a refill, goes on to the base filter.
    return BaseTab::eventFilter(watched, event);
}

// ---- history check-lists -------------------------------------------------------------

void CandidateInfoTab::ticksFromHistory(const DBCheckComboBox& box, const QVariant& value, QList<bool>& states) const
{
    // A null or empty value leaves the states as they were passed in.
    if (value.isNull() || value.toString().isEmpty())
        return;
    const QString stored = value.toString();
    const QStringList& items = box.items();
    for (int i = 0; i < items.size() && i < states.size(); ++i)
        states[i] = stored.contains(items[i]);
}

QVariant CandidateInfoTab::historyFromTicks(const DBCheckComboBox& box, const QList<bool>& states) const
{
    QStringList ticked;
    const QStringList& items = box.items();
    // Ticked items are joined with commas and quoted when needed; with no ticks the result is an
    // empty string.
    for (int i = 0; i < items.size() && i < states.size(); ++i)
        if (states[i])
            ticked << delimitedItem(items[i], QLatin1Char(','));
    return ticked.join(QLatin1Char(','));
}

// ---- photo ---------------------------------------------------------------------------

void CandidateInfoTab::choosePhoto()
{
    const QString path = chooseOpenFile(QStringLiteral("选择照片文件"),
                                        QStringLiteral("JPEG 格式图片文件 (*.jpg; *.jpeg)|*.JPG;*.JPEG"));
    // A cancelled dialog gives an empty path and changes nothing.
    if (path.isEmpty())
        return;
    const QFileInfo file(path);
    QImage picture;
    // If the file cannot be loaded as a JPEG, nothing is stored.
    if (!loadJpegToBitmap(picture, file.absolutePath(), file.fileName()))
        return;
    // A photo wider than kPhotoWidth is scaled to that width, with the height from
    // scaledPhotoHeight.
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
    DataSet* extra = m_extraInfoSource->dataSet();
    extra->edit(); // a missing supplementary row is inserted
    extra->field(QStringLiteral("照片")).setValue(bitmapFileImage(picture));
    // Posted at once, so the photo is written without any other save in the tab.
    extra->submit();
}

} // namespace qvr
