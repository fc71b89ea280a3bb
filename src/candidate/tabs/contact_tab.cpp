/*
 * Builds the contact tab as three captioned groups of text editors, all bound to the candidate's
 * Contact row through one DataSource. The tab has no handlers and no list, and setUp only passes
 * the datasets on to BaseTab.
 */
#include "contact_tab.h"

#include "list_tab_parts.h"

#include "widgets/db_editors.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace qvr {

namespace {

// One text editor: its object name, its label caption and its bound column. Caption and column can
// differ; for example, the home postcode is labelled 邮政编码 but writes 家庭邮政编码.
struct Entry {
    const char* name;
    const char* caption;
    const char* column;
};

} // namespace

ContactTab::ContactTab(QWidget* parent) : BaseTab(parent)
{
    FTabCaption = QStringLiteral("联系方式");
    DSContact = makeStemSource(*this, QStringLiteral("Contact"));
    auto* layout = new QVBoxLayout(this);
    const auto addGroup = [&](const QString& caption, std::initializer_list<Entry> entries) {
        auto* group = new QGroupBox(caption, this);
        auto* groupLayout = new QVBoxLayout(group);
        auto* host = new QWidget(group);
        groupLayout->addWidget(host);
        layout->addWidget(group);
        // A new form for each group places that group's editors on the group's own host widget.
        EditorForm form(host, DSContact);
        for (const Entry& e : entries)
            form.text(e.name, e.caption, e.column);
    };
    addGroup(QStringLiteral("本人信息"), {{"TEMobile", "移动电话", "移动电话"},
                                          {"TEPhone", "固定电话", "固定电话"},
                                          {"TEFax", "传真", "传真"},
                                          {"TEEmail", "电子邮箱", "电子邮箱"},
                                          {"TEAddress", "通讯地址", "通讯地址"},
                                          {"TEPostcode", "邮政编码", "邮政编码"}});
    addGroup(QStringLiteral("家庭信息"), {{"TESpouse", "配偶姓名", "配偶姓名"},
                                          {"TEHomeAddress", "家庭地址", "家庭地址"},
                                          {"TEHomePostcode", "邮政编码", "家庭邮政编码"}});
    addGroup(QStringLiteral("其它联系人信息"),
             {{"TEContactName", "联系人姓名", "联系人姓名"}, {"TEContactPhone", "联系电话", "联系人联系方式"}});
    layout->addStretch();
}

void ContactTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
}

} // namespace qvr
