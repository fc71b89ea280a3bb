// The record tabs of the candidate editor, on a real copy of the delivered database.
#include "pages/candidate/tabs/awards_tab.h"
#include "pages/candidate/tabs/company_tab.h"
#include "pages/candidate/tabs/contact_tab.h"
#include "pages/candidate/tabs/education_tab.h"
#include "pages/candidate/tabs/experience_tab.h"
#include "pages/candidate/tabs/part_time_jobs_tab.h"
#include "pages/candidate/tabs/party_tab.h"
#include "pages/candidate/tabs/patents_tab.h"
#include "pages/candidate/tabs/publications_tab.h"
#include "pages/candidate/tabs/results_tab.h"
#include "pages/candidate/tabs/social_posts_tab.h"
#include "support/candidate_fixture.h"

#include "data/engine/client_dataset.h"
#include "data/engine/data_source.h"
#include "data/engine/field.h"
#include "data/engine/query.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"
#include "widgets/db_grid.h"
#include "widgets/popup_editors.h"

#include <QDate>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <tuple>
#include <vector>

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// Scans the page's tabs in order and returns the first one that casts to Tab, or nullptr if none
// does. Its instantiations serve as the lookup functions in the tables below.
template <class Tab> BaseTab* findTab(const CandidateEditPage& page)
{
    for (BaseTab* t : page.tabs())
        if (qobject_cast<Tab*>(t))
            return t;
    return nullptr;
}

// The record tabs of this file, each found by its class.
const std::vector<BaseTab* (*)(const CandidateEditPage&)> kRecordTabs = {
    findTab<PartyTab>,       findTab<EducationTab>, findTab<ExperienceTab>, findTab<PartTimeJobsTab>,
    findTab<SocialPostsTab>, findTab<AwardsTab>,    findTab<PatentsTab>,    findTab<PublicationsTab>,
    findTab<ResultsTab>,     findTab<ContactTab>,   findTab<CompanyTab>,
};

// As the user picks an item from a list.
void choose(QComboBox* box, const QString& text)
{
    // The item is matched by its shown text. setCurrentIndex alone does not emit activated, Qt's
    // user-choice signal, so the helper emits it to reach the tab's handlers.
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void chooseKey(QComboBox* box, const QVariant& key)
{
    // The same as choose, but the item is matched by its data, the dictionary key, rather than its
    // text.
    const int index = box->findData(key);
    ASSERT_GE(index, 0) << key.toString().toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}

// Key by key, as the user types (the test library's own typing knows only ASCII).
void type(QWidget* widget, const QString& text)
{
    // Each character is sent as its own key event with Key_unknown and the character as text, so
    // Chinese text reaches the widget's key handling as it would from a keyboard.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Returns every item, including an empty first choice if the box has one.
QStringList itemsOf(const QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

class RecordTabsTest : public CandidateFixture {
protected:
    // The field of the current record of the data set registered under stem.
    data::Field& field(const QString& stem, const QString& name) { return dataSet(stem).field(name); }

    QTabWidget* sheets() const { return child<QTabWidget>(editor.get(), "tabWidget"); }
    // Makes the tab's sheet the current one, as a click on its header does.
    void activate(BaseTab* tab) { sheets()->setCurrentIndex(editor->sheetIndexOf(tab)); }

    // The rows of a list table of the candidate, in 序号 order.
    std::vector<std::tuple<int, QString, QVariant>> storedRows(const QString& table, const QString& column)
    {
        // Table and column names are spliced into the SQL text; only the candidate ID is a bound
        // parameter.
        data::Query rows(dataModule->connection());
        rows.setSql(QStringLiteral("SELECT 序号, %1, ID FROM %2 WHERE 候选人ID=:id ORDER BY 序号").arg(column, table));
        rows.setParam(QStringLiteral("id"), candidateId);
        rows.open();
        std::vector<std::tuple<int, QString, QVariant>> result;
        // Each entry is (序号, the column as text, the row's ID), so a test can check order, content
        // and the database keys.
        for (rows.first(); !rows.atEnd(); rows.next())
            result.emplace_back(int(rows.field(0).asInteger()), rows.field(1).asString(), rows.field(2).value());
        return result;
    }
};

} // namespace

TEST_F(RecordTabsTest, ListTabsNumberAppendedRowsUpToTheirLimit)
{
    // For each list tab: how to find it, its data set stem, the expected caption, its row limit,
    // and the fields a row needs before it can be submitted.
    const struct {
        BaseTab* (*find)(const CandidateEditPage&);
        const char* stem;
        const char* caption;
        int limit;
        std::vector<std::pair<const char*, const char*>> required;
    } tabs[] = {
        {findTab<PartyTab>, "Party", "所属党派", 3, {}},
        {findTab<EducationTab>, "SchoolRecord", "主要学历", 6, {}},
        {findTab<ExperienceTab>, "Experience", "主要经历", 10, {}},
        {findTab<PartTimeJobsTab>, "PartTimeJob", "主要兼职", 6, {}},
        {findTab<SocialPostsTab>, "SocietyJob", "社会职务", 5, {{"类别", "全国"}}},
        {findTab<AwardsTab>, "Prize", "科技奖项", 6, {{"获奖年份", "2001"}, {"奖项名称", "奖"}}},
        {findTab<PatentsTab>,
         "Patent",
         "发明专利",
         6,
         {{"年份", "2001"}, {"名称", "专利"}, {"专利号", "ZL1"}, {"专利类型", "发明专利"}}},
        {findTab<PublicationsTab>, "Paper", "论文专著", 10, {{"发表年份", "2001"}, {"著作名称", "论文"}}},
        {findTab<ResultsTab>, "Fruit", "重要成果", 5, {}},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.stem);
        BaseTab* tab = t.find(*editor);
        ASSERT_NE(tab, nullptr);
        const QString stem = QString::fromUtf8(t.stem);
        EXPECT_EQ(tab->caption(), QString::fromUtf8(t.caption));
        EXPECT_EQ(sheets()->tabText(editor->sheetIndexOf(tab)), QString::fromUtf8(t.caption));
        // The tab must expose the same data set that the grid shows and that the fixture registers
        // under the stem.
        ASSERT_EQ(tab->listDataSet(), &dataSet(stem));
        auto* number = tab->findChild<DBSpinEdit*>(QStringLiteral("sequenceEdit"));
        auto* grid = tab->findChild<DBGrid*>(QStringLiteral("listGrid"));
        ASSERT_NE(number, nullptr);
        ASSERT_NE(grid, nullptr);
        ASSERT_EQ(grid->dataSource()->dataSet(), &dataSet(stem));

        // For Party (limit 3), rows are appended, filled and submitted three times, and their 序号
        // comes out 1, 2, 3 in both the field and the spin editor.
        for (int n = 1; n <= t.limit; ++n) {
            ASSERT_TRUE(tab->appendAction()->execute());
            // No second row while the new one is not posted.
            tab->appendAction()->reevaluate();
            EXPECT_FALSE(tab->appendAction()->isEnabled());
            for (const auto& [name, value] : t.required)
                field(stem, QString::fromUtf8(name)).setValue(QString::fromUtf8(value));
            dataSet(stem).submit();
            EXPECT_EQ(field(stem, QStringLiteral("序号")).asInteger(), n);
            EXPECT_EQ(number->value(), n);
        }
        EXPECT_EQ(grid->model()->rowCount(), t.limit);
        // At the limit the append is refused and the row count stays the same.
        EXPECT_FALSE(tab->appendAction()->execute());
        EXPECT_EQ(dataSet(stem).recordCount(), t.limit);
    }
    // The refusals at each limit must raise no message, so a failure here lists whatever messages
    // were shown.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RecordTabsTest, EveryEditorAndGridColumnNamesAColumnOfItsData)
{
    for (auto find : kRecordTabs) {
        BaseTab* tab = find(*editor);
        ASSERT_NE(tab, nullptr);
        SCOPED_TRACE(tab->caption().toStdString());
        for (QWidget* widget : tab->findChildren<QWidget*>()) {
            // Widgets that are not bound editors are skipped; each bound editor must resolve its
            // field name to a field of its data set.
            auto* bound = dynamic_cast<BoundEditor*>(widget);
            if (!bound)
                continue;
            SCOPED_TRACE(widget->objectName().toStdString());
            EXPECT_NE(bound->field(), nullptr) << bound->dataLink().fieldName().toStdString();
            if (auto* memo = qobject_cast<DBMemo*>(widget)) {
                // Every memo editor on these tabs caps its text at 100 characters.
                EXPECT_EQ(memo->maxLength(), 100);
            }
        }
        for (DBGrid* grid : tab->findChildren<DBGrid*>()) {
            // Grids on the record tabs are read-only, and each column must name a field that
            // exists.
            EXPECT_FALSE(grid->dataModel()->editable);
            for (int column = 0; column < int(grid->dataModel()->columns().size()); ++column) {
                EXPECT_NE(grid->dataModel()->fieldAt(column), nullptr)
                    << grid->dataModel()->columns()[size_t(column)].fieldName.toStdString();
            }
        }
    }
    // The single-record tabs have no list to act on.
    EXPECT_EQ(tab<ContactTab>()->listDataSet(), nullptr);
    EXPECT_EQ(tab<CompanyTab>()->listDataSet(), nullptr);
    EXPECT_EQ(tab<ContactTab>()->caption(), QStringLiteral("联系方式"));
    EXPECT_EQ(tab<CompanyTab>()->caption(), QStringLiteral("工作单位"));
}

TEST_F(RecordTabsTest, ChoiceListsOfferTheirItemsAndOnlyTheEditableOnesTakeTypedText)
{
    // These ten ordinals are the whole rank list for patents and papers, and the first ten of the
    // prize ranks.
    const QStringList tenOrdinals{"第一", "第二", "第三", "第四", "第五", "第六", "第七", "第八", "第九", "第十"};
    const int thisYear = QDate::currentDate().year();
    auto* prize = tab<AwardsTab>();
    auto* patent = tab<PatentsTab>();
    auto* paper = tab<PublicationsTab>();
    auto* office = tab<SocialPostsTab>();
    const struct {
        const char* name;
        DBComboBox* box;
        QStringList items;
        bool editable;
    } lists[] = {
        {"patent rank", child<DBComboBox>(patent, "rankBox"), tenOrdinals, false},
        {"paper rank", child<DBComboBox>(paper, "rankBox"), tenOrdinals, false},
        {"prize category",
         child<DBComboBox>(prize, "categoryBox"),
         {"国家自然科学奖", "国家技术发明奖", "国家科技进步奖", "省部级"},
         true},
        {"prize grade", child<DBComboBox>(prize, "gradeBox"), {"特等奖", "一等奖", "二等奖", "三等奖"}, true},
        {"patent type", child<DBComboBox>(patent, "typeBox"), {"发明专利", "实用新型专利", "外观设计专利"}, false},
        {"office body", child<DBComboBox>(office, "bodyBox"), {"人大", "政协"}, false},
        {"office level", child<DBComboBox>(office, "levelBox"), {"全国", "省市自治区"}, false},
        {"post-doctoral", child<DBComboBox>(tab<EducationTab>(), "postdoctoralBox"), {"是", "否"}, false},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(l.name);
        // Items must match exactly and in order; editable says whether typed text is accepted
        // beyond the items.
        EXPECT_EQ(itemsOf(l.box), l.items);
        EXPECT_EQ(l.box->isEditable(), l.editable);
    }

    DBComboBox* prizeRank = child<DBComboBox>(prize, "rankBox");
    const QStringList prizeRanks = itemsOf(prizeRank);
    // The prize rank list runs from 第一 to 第五十. Indices 10, 19, 20, 48 and 49 check how the
    // ordinals past ten are built.
    ASSERT_EQ(prizeRanks.size(), 50);
    EXPECT_FALSE(prizeRank->isEditable());
    EXPECT_EQ(prizeRanks.mid(0, 10), tenOrdinals);
    EXPECT_EQ(prizeRanks[10], QStringLiteral("第十一"));
    EXPECT_EQ(prizeRanks[19], QStringLiteral("第二十"));
    EXPECT_EQ(prizeRanks[20], QStringLiteral("第二十一"));
    EXPECT_EQ(prizeRanks[48], QStringLiteral("第四十九"));
    EXPECT_EQ(prizeRanks[49], QStringLiteral("第五十"));

    // Prize and paper years run from the candidate's nomination year (2011) back to 1949,
    // patent years sixty years back from this year.
    const struct {
        const char* name;
        DBComboBox* box;
        int newest;
        int oldest;
    } years[] = {{"prize", child<DBComboBox>(prize, "yearBox"), 2011, 1949},
                 {"paper", child<DBComboBox>(paper, "yearBox"), 2011, 1949},
                 {"patent", child<DBComboBox>(patent, "yearBox"), thisYear, thisYear - 60}};
    for (const auto& y : years) {
        SCOPED_TRACE(y.name);
        const QStringList items = itemsOf(y.box);
        // Both ends are inclusive: the prize and paper lists hold 2011 − 1949 + 1 = 63 years, and
        // the patent list holds 61.
        ASSERT_EQ(items.size(), y.newest - y.oldest + 1);
        EXPECT_EQ(items.first(), QString::number(y.newest));
        EXPECT_EQ(items.last(), QString::number(y.oldest));
        EXPECT_TRUE(y.box->isEditable());
    }

    // A stored year shows as stored, whatever the list offers first.
    for (const char* table :
         {"候选人科技奖项 (候选人ID, 序号, 获奖年份, 奖项名称)", "候选人论文专著 (候选人ID, 序号, 发表年份, 著作名称)"})
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO %1 VALUES (:id, 1, '1990', 'x')").arg(QString::fromUtf8(table)),
            {{QStringLiteral("id"), candidateId}});
    // Reopening loads the two rows just inserted straight into the database. The tab pointers are
    // fetched again afterwards.
    openEditor(candidateId);
    prize = tab<AwardsTab>();
    DBComboBox* prizeYear = child<DBComboBox>(prize, "yearBox");
    EXPECT_EQ(prizeYear->currentText(), QStringLiteral("1990"));
    EXPECT_EQ(child<DBComboBox>(tab<PublicationsTab>(), "yearBox")->currentText(), QStringLiteral("1990"));

    // A year typed into an editable list is stored as typed.
    ASSERT_TRUE(prize->appendAction()->execute());
    // 1937 is older than any listed year, so this checks that the editable box keeps typed text
    // that matches no item.
    type(prizeYear->lineEdit(), QStringLiteral("1937"));
    // Writes the editor's text into the field of the pending row.
    dataSet(QStringLiteral("Prize")).updateRecord();
    EXPECT_EQ(field(QStringLiteral("Prize"), QStringLiteral("获奖年份")).asString(), QStringLiteral("1937"));
}

TEST_F(RecordTabsTest, ChosenPartyNameSetsThePartyIdAndAnUnknownNameKeepsIt)
{
    auto* party = tab<PartyTab>();
    auto* partyName = child<DBLookupComboBox>(party, "partyNameList");
    const int league = scalar(QStringLiteral("SELECT ID FROM 字典党派 WHERE 名称='中国民主同盟'")).toInt();
    const int peasants = scalar(QStringLiteral("SELECT ID FROM 字典党派 WHERE 名称='中国农工民主党'")).toInt();
    ASSERT_NE(league, peasants);

    ASSERT_TRUE(party->appendAction()->execute());
    // Choosing a name sets both the stored 党派名称 and the 党派ID found for that name.
    choose(partyName, QStringLiteral("中国民主同盟"));
    EXPECT_EQ(field(QStringLiteral("Party"), QStringLiteral("党派名称")).asString(), QStringLiteral("中国民主同盟"));
    EXPECT_EQ(field(QStringLiteral("Party"), QStringLiteral("党派ID")).asInteger(), league);
    choose(partyName, QStringLiteral("中国农工民主党"));
    EXPECT_EQ(field(QStringLiteral("Party"), QStringLiteral("党派ID")).asInteger(), peasants);

    // Selecting all lets the typed name replace the current text rather than extend it.
    partyName->lineEdit()->selectAll();
    type(partyName->lineEdit(), QStringLiteral("某某学会"));
    dataSet(QStringLiteral("Party")).submit();
    EXPECT_EQ(field(QStringLiteral("Party"), QStringLiteral("党派名称")).asString(), QStringLiteral("某某学会"));
    // A name with no dictionary match is stored as typed, and 党派ID keeps the ID from the last
    // choice.
    EXPECT_EQ(field(QStringLiteral("Party"), QStringLiteral("党派ID")).asInteger(), peasants);
    // The look-back is no edit of the user's.
    EXPECT_FALSE(party->hasUnsubmittedEdits());
}

TEST_F(RecordTabsTest, NationalOfficeHidesAndClearsTheProvince)
{
    auto* office = tab<SocialPostsTab>();
    auto* level = child<DBComboBox>(office, "levelBox");
    auto* province = child<DBLookupComboBox>(office, "provinceList");
    const QString stem = QStringLiteral("SocietyJob");
    ASSERT_TRUE(office->appendAction()->execute());
    // A provincial level shows the province list, and a chosen province fills 省市ID.
    choose(level, QStringLiteral("省市自治区"));
    choose(province, QStringLiteral("上海市"));
    ASSERT_FALSE(field(stem, QStringLiteral("省市ID")).isNull());
    EXPECT_FALSE(province->isHidden());

    choose(level, QStringLiteral("全国"));
    EXPECT_TRUE(province->isHidden());
    // Choosing the national level both hides the province and clears 省市ID, so no stale province is
    // saved with a national office.
    EXPECT_TRUE(field(stem, QStringLiteral("省市ID")).isNull());

    choose(level, QStringLiteral("省市自治区"));
    EXPECT_FALSE(province->isHidden());
    // Going back to the provincial level does not bring the cleared province back.
    EXPECT_EQ(province->currentText(), QString());
    EXPECT_TRUE(field(stem, QStringLiteral("省市ID")).isNull());

    // A national office next to a provincial one: the editor follows the current row.
    choose(level, QStringLiteral("全国"));
    // Two posted rows, national then provincial. Moving between them must update the province
    // list's visibility from each row.
    dataSet(stem).submit();
    ASSERT_TRUE(office->appendAction()->execute());
    choose(level, QStringLiteral("省市自治区"));
    dataSet(stem).submit();
    dataSet(stem).first();
    EXPECT_TRUE(province->isHidden());
    dataSet(stem).last();
    EXPECT_FALSE(province->isHidden());
}

TEST_F(RecordTabsTest, EmployerListsOpenWithTheTabAndFollowTheRow)
{
    auto* company = tab<CompanyTab>();
    auto* authoritiesQuery = child<data::Query>(company, "authoritiesQuery");
    auto* districtsQuery = child<data::Query>(company, "districtsQuery");
    auto* authorityType = child<DBLookupComboBox>(company, "authorityTypeList");
    auto* authority = child<DBLookupComboBox>(company, "authorityList");
    auto* country = child<DBLookupComboBox>(company, "countryList");
    auto* province = child<DBLookupComboBox>(company, "provinceList");
    auto* district = child<DBLookupComboBox>(company, "districtList");
    const QString stem = QStringLiteral("Company");
    const auto authorities = [&](int kind) {
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM 视图省市部委 WHERE 单位部门ID=:kind");
        return scalar(sql, {{QStringLiteral("kind"), kind}}).toInt();
    };
    ASSERT_GT(authorities(1), 0);
    ASSERT_GT(authorities(2), 0);
    // The two kinds must give different counts, or the list-follows-kind check below could pass by
    // chance.
    ASSERT_NE(authorities(1), authorities(2));

    EXPECT_FALSE(authoritiesQuery->active());
    EXPECT_FALSE(districtsQuery->active());
    // Before the tab is shown, its queries are closed, so a kind chosen now leaves the authority
    // list empty.
    chooseKey(authorityType, 2);
    EXPECT_EQ(authority->count(), 0);

    // Showing the tab opens both lookup queries.
    activate(company);
    ASSERT_TRUE(authoritiesQuery->active());
    ASSERT_TRUE(districtsQuery->active());
    // Besides the authorities, the empty first choice that clears the optional field.
    const auto offered = [authority] { return authority->count() - (authority->hasEmptyChoice() ? 1 : 0); };
    EXPECT_TRUE(authority->hasEmptyChoice());
    EXPECT_EQ(offered(), authorities(2));
    // The list follows a change of the kind while the row is still being edited.
    chooseKey(authorityType, 1);
    EXPECT_EQ(offered(), authorities(1));
    // Index 1 is the first real authority, because index 0 is the empty choice.
    chooseKey(authority, authority->itemData(1));
    EXPECT_EQ(field(stem, QStringLiteral("所属部门ID")).value(), authority->itemData(1));

    // Province and district belong to employers in China only.
    EXPECT_FALSE(province->isEnabled());
    EXPECT_FALSE(district->isEnabled());
    // Province and district stay disabled until country key 1 is chosen. The district list stays
    // empty until a province is picked.
    chooseKey(country, 1);
    EXPECT_TRUE(province->isEnabled());
    EXPECT_TRUE(district->isEnabled());
    EXPECT_EQ(district->count(), 0);
    choose(province, QStringLiteral("北京市"));
    // The expected district count is read from the dictionary for the province ID that the choice
    // just stored.
    const int districts = scalar(QStringLiteral("SELECT COUNT(*) FROM 字典省市地区 WHERE 属地ID=:p"),
                                 {{QStringLiteral("p"), field(stem, QStringLiteral("省市ID")).value()}})
                              .toInt();
    ASSERT_GT(districts, 0);
    EXPECT_EQ(district->count(), districts);
    choose(district, QStringLiteral("西城区"));
    EXPECT_EQ(field(stem, QStringLiteral("地区")).asString(), QStringLiteral("西城区"));

    const int usa = scalar(QStringLiteral("SELECT ID FROM 字典国家 WHERE 名称='美国'")).toInt();
    // Another country clears both province and district and disables their editors, so the save
    // stores the country alone.
    chooseKey(country, usa);
    EXPECT_TRUE(field(stem, QStringLiteral("省市ID")).isNull());
    EXPECT_TRUE(field(stem, QStringLiteral("地区")).isNull());
    EXPECT_FALSE(province->isEnabled());
    EXPECT_FALSE(district->isEnabled());
    save();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 国家ID FROM 候选人工作单位 WHERE 候选人ID=:id"),
                     {{QStringLiteral("id"), candidateId}}),
              QVariant(usa));

    // An employer stored in China opens with both editors enabled, and a page opened
    // afresh keeps its lists closed until the tab is shown.
    dataModule->connection()->execute(QStringLiteral("UPDATE 候选人工作单位 SET 国家ID=1 WHERE 候选人ID=:id"),
                                      {{QStringLiteral("id"), candidateId}});
    openEditor(candidateId);
    company = tab<CompanyTab>();
    EXPECT_TRUE(child<DBLookupComboBox>(company, "provinceList")->isEnabled());
    EXPECT_TRUE(child<DBLookupComboBox>(company, "districtList")->isEnabled());
    EXPECT_FALSE(child<data::Query>(company, "authoritiesQuery")->active());
}

TEST_F(RecordTabsTest, MonthEditorsDropTheSharedPickerWithUntilNowOnlyWhereAPeriodMayRun)
{
    const struct {
        const char* name;
        BaseTab* tab;
        bool endOffersUntilNow;
        // A popupWidth of 0 skips the width check for that tab.
        int popupWidth; // 0: the picker's own size
    } tabs[] = {
        {"education", tab<EducationTab>(), false, 180},
        {"career", tab<ExperienceTab>(), true, 180},
        {"part-time", tab<PartTimeJobsTab>(), true, 180},
        {"office", tab<SocialPostsTab>(), true, 0},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.name);
        auto* begin = t.tab->findChild<DBPopupEdit*>(QStringLiteral("beginMonthEdit"));
        auto* end = t.tab->findChild<DBPopupEdit*>(QStringLiteral("endMonthEdit"));
        ASSERT_NE(begin, nullptr);
        ASSERT_NE(end, nullptr);
        EXPECT_FALSE(begin->offersUntilNow);
        EXPECT_EQ(end->offersUntilNow, t.endOffersUntilNow);

        begin->showPopup();
        ASSERT_TRUE(begin->popupVisible());
        // Every month editor shows the same shared picker. Its window is the popup, which must
        // report the editor that opened it.
        auto* dropDown = qobject_cast<PopupWindow*>(monthPicker->content()->window());
        ASSERT_NE(dropDown, nullptr);
        EXPECT_EQ(dropDown->editor(), begin);
        // A begin month never offers 至今. An end month offers it only where the tab allows a period
        // that is still running.
        EXPECT_FALSE(monthPicker->untilNowVisible());
        if (t.popupWidth > 0) {
            EXPECT_EQ(dropDown->width(), t.popupWidth);
        }
        begin->closePopup();

        end->showPopup();
        ASSERT_TRUE(end->popupVisible());
        EXPECT_EQ(monthPicker->untilNowVisible(), t.endOffersUntilNow);
        end->closePopup();
    }

    // Months chosen in the picker land in the current row.
    auto* career = tab<ExperienceTab>();
    auto* beginMonth = child<DBPopupEdit>(career, "beginMonthEdit");
    auto* endMonth = child<DBPopupEdit>(career, "endMonthEdit");
    ASSERT_TRUE(career->appendAction()->execute());
    beginMonth->showPopup();
    // The empty new row opens the picker at year 2000.
    EXPECT_EQ(monthPicker->yearSpinner()->value(), 2000);
    monthPicker->yearSpinner()->setValue(1998);
    // Month 3 of 1998 is stored as "1998.3", and picking a month closes the drop-down.
    monthPicker->monthButton(3)->click();
    EXPECT_FALSE(beginMonth->popupVisible());
    endMonth->showPopup();
    // The until-now button stores 至今 in the end month.
    monthPicker->untilNowButton()->click();
    EXPECT_EQ(field(QStringLiteral("Experience"), QStringLiteral("开始年月")).asString(), QStringLiteral("1998.3"));
    EXPECT_EQ(field(QStringLiteral("Experience"), QStringLiteral("结束年月")).asString(), QStringLiteral("至今"));
    // The next drop-down opens at the row's year.
    beginMonth->showPopup();
    // The picker reopens at the year stored in the row, not at the year it last showed.
    EXPECT_EQ(monthPicker->yearSpinner()->value(), 1998);
    beginMonth->closePopup();
}

TEST_F(RecordTabsTest, EducationRowsAndDegreesComeBackFromTheDatabaseInTheirOrder)
{
    auto* school = tab<EducationTab>();
    const QString stem = QStringLiteral("SchoolRecord");
    for (const char* name : {"甲大学", "乙大学", "丙大学"}) {
        ASSERT_TRUE(school->appendAction()->execute());
        type(child<DBTextEdit>(school, "schoolEdit"), QString::fromUtf8(name));
        // Degree key 3 goes on every row so the stored rows can be counted by 学位ID below.
        chooseKey(child<DBLookupComboBox>(school, "degreeList"), 3);
        dataSet(stem).submit();
    }
    // 丙 moves above 乙.
    ASSERT_TRUE(school->moveUpAction()->execute());
    chooseKey(child<DBLookupComboBox>(school, "firstEducationLevelList"), 2);
    chooseKey(child<DBLookupComboBox>(school, "topDegreeList"), 1);
    choose(child<DBComboBox>(school, "postdoctoralBox"), QStringLiteral("是"));
    ASSERT_TRUE(saveEnabled());
    save();
    // A successful save leaves nothing to save.
    EXPECT_FALSE(saveEnabled());

    const auto rows = storedRows(QStringLiteral("候选人主要学历"), QStringLiteral("学校"));
    ASSERT_EQ(rows.size(), 3u);
    const QStringList expected{"甲大学", "丙大学", "乙大学"};
    for (int i = 0; i < 3; ++i) {
        // 序号 is renumbered 1 to 3 in the moved order, and each row has a positive ID assigned by
        // the database.
        EXPECT_EQ(std::get<0>(rows[size_t(i)]), i + 1);
        EXPECT_EQ(std::get<1>(rows[size_t(i)]), expected[i]);
        EXPECT_GT(std::get<2>(rows[size_t(i)]).toInt(), 0);
    }
    // All three rows keep their degree and are stored with the candidate's UUID.
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "SELECT COUNT(*) FROM 候选人主要学历 WHERE 候选人ID=:id AND 学位ID=3 AND 候选人UUID IS NOT NULL"),
               {{QStringLiteral("id"), candidateId}})
            .toInt(),
        3);
    // The first-education, top-degree and post-doctoral choices are stored on the candidate row,
    // joined here as "2,1,是".
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT 第一学历ID || ',' || 最高学位ID || ',' || 是否有博士后经历 FROM 候选人 WHERE ID=:id"),
                     {{QStringLiteral("id"), candidateId}})
                  .toString(),
              QStringLiteral("2,1,是"));

    // The reloaded list carries the database's keys, and a fresh editor shows it in order.
    data::ClientDataSet& list = dataSet(stem);
    for (list.first(); !list.atEnd(); list.next())
        EXPECT_EQ(list.field(QStringLiteral("ID")).value(), std::get<2>(rows[size_t(list.currentRow())]));
    openEditor(candidateId);
    school = tab<EducationTab>();
    auto* grid = child<DBGrid>(school, "listGrid");
    QStringList shown;
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        shown << grid->model()->index(row, 3).data().toString();
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(child<DBLookupComboBox>(school, "firstEducationLevelList")->currentData(), QVariant(2));
}

TEST_F(RecordTabsTest, ContactDataTypedOnTheTabIsSaved)
{
    auto* contact = tab<ContactTab>();
    auto* mobile = contact->findChild<DBTextEdit*>(QStringLiteral("mobileEdit"));
    auto* homePostcode = contact->findChild<DBTextEdit*>(QStringLiteral("homePostcodeEdit"));
    ASSERT_NE(mobile, nullptr);
    ASSERT_NE(homePostcode, nullptr);
    type(mobile, QStringLiteral("13800000000"));
    // Typing alone enables saving. Both typed values must reach the contact row in one save.
    EXPECT_TRUE(saveEnabled());
    type(homePostcode, QStringLiteral("100080"));
    save();
    EXPECT_EQ(scalar(QStringLiteral("SELECT 移动电话 || '/' || 家庭邮政编码 FROM 候选人联系信息 WHERE 候选人ID=:id"),
                     {{QStringLiteral("id"), candidateId}})
                  .toString(),
              QStringLiteral("13800000000/100080"));
}

TEST_F(RecordTabsTest, TheEducationEditorsWriteIntoTheRowTheKeysHighlighted)
{
    auto* school = tab<EducationTab>();
    const QString stem = QStringLiteral("SchoolRecord");
    for (const char* name : {"甲大学", "乙大学", "丙大学"}) {
        ASSERT_TRUE(school->appendAction()->execute());
        type(child<DBTextEdit>(school, "schoolEdit"), QString::fromUtf8(name));
        dataSet(stem).submit();
    }
    activate(school);
    // The window is shown and exposed so the key clicks reach a live grid. After the appends, the
    // current row is the last one, 2.
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    auto* grid = child<DBGrid>(school, "listGrid");
    const struct {
        std::vector<Qt::Key> keys;
        int row;
        const char* typed;
    } moves[] = {
        {{Qt::Key_Up}, 1, "乙改"},
        {{Qt::Key_End}, 2, "丙改"},
        {{Qt::Key_PageUp}, 0, "甲改"},
    };
    // Up moves from row 2 to row 1, End goes to row 2, and PageUp goes to row 0. Each time, the
    // school editor must write into the row the grid highlights.
    for (const auto& m : moves) {
        SCOPED_TRACE(m.typed);
        for (Qt::Key key : m.keys)
            QTest::keyClick(grid, key);
        ASSERT_EQ(grid->currentIndex().row(), m.row);
        auto* edit = child<DBTextEdit>(school, "schoolEdit");
        edit->selectAll();
        type(edit, QString::fromUtf8(m.typed));
        dataSet(stem).submit();
        EXPECT_EQ(grid->model()->index(m.row, 3).data().toString(), QString::fromUtf8(m.typed))
            << "written into another row";
    }
}
