/*
 * Builds the contact tab: three captioned groups of text editors, all bound to one source named
 * after the stem "Contact". After the layout is built, leave-checks are attached to the email
 * editor and to the two postcode editors. Those editors are found again by object name, so the
 * names in the checked table must match the ones in the entry lists.
 */
#include "contact_tab.h"

#include "list_tab_parts.h"

#include "core/value_checks.h"
#include "pages/candidate/entry_check.h"

#include "widgets/db_editors.h"

#include <QGroupBox>
#include <QVBoxLayout>

namespace qvr {

namespace {

// The caption and the column can differ. For example, homePostcodeEdit is labelled 邮政编码 but stored
// in 家庭邮政编码.
struct Entry {
    const char* name;
    const char* caption;
    const char* column;
};

} // namespace

ContactTab::ContactTab(QWidget* parent) : BaseTab(parent)
{
    setCaption(QStringLiteral("联系方式"));
    data::DataSource* contactSource = makeStemSource(*this, QStringLiteral("Contact"));
    auto* layout = new QVBoxLayout(this);
    // Each group gets a fresh EditorForm with its default pair count, and every form writes to
    // contactSource.
    const auto addGroup = [&](const QString& caption, std::initializer_list<Entry> entries) {
        auto* group = new QGroupBox(caption, this);
        auto* groupLayout = new QVBoxLayout(group);
        auto* host = new QWidget(group);
        groupLayout->addWidget(host);
        layout->addWidget(group);
        EditorForm form(host, contactSource);
        for (const Entry& e : entries)
            form.text(e.name, e.caption, e.column);
    };
    addGroup(QStringLiteral("本人信息"),
             {{"mobileEdit", "移动电话", "移动电话"},
              {"phoneEdit", "固定电话", "固定电话"},
              {"faxEdit", "传真", "传真"},
              {"emailEdit", "电子邮箱", "电子邮箱"},
              {"addressEdit", "通讯地址", "通讯地址"},
              {"postcodeEdit", "邮政编码", "邮政编码"}});
    addGroup(QStringLiteral("家庭信息"),
             {{"spouseNameEdit", "配偶姓名", "配偶姓名"},
              {"homeAddressEdit", "家庭地址", "家庭地址"},
              {"homePostcodeEdit", "邮政编码", "家庭邮政编码"}});
    addGroup(QStringLiteral("其它联系人信息"),
             {{"contactNameEdit", "联系人姓名", "联系人姓名"}, {"contactPhoneEdit", "联系电话", "联系人联系方式"}});
    layout->addStretch();

    // Each check gives the caption used in its message. The home postcode uses 家庭邮政编码, so its
    // message can be told apart from the personal postcode's, even though both use
    // postcodeProblem.
    const struct {
        const char* name;
        const char* caption;
        QString (*problem)(const QString&, const QString&);
    } checked[] = {{"emailEdit", "电子邮箱", data::emailProblem},
                   {"postcodeEdit", "邮政编码", data::postcodeProblem},
                   {"homePostcodeEdit", "家庭邮政编码", data::postcodeProblem}};
    for (const auto& c : checked) {
        // findChild searches all descendants by object name, which reaches the editors inside the
        // group hosts.
        auto* edit = findChild<widgets::DBTextEdit*>(QString::fromUtf8(c.name));
        warnWhenLeft(
            edit,
            [edit, caption = QString::fromUtf8(c.caption), problem = c.problem] {
                return problem(caption, edit->text());
            },
            QString::fromUtf8(kKeepValueQuestion));
    }
}

// Only the base setup is needed, because the caption is already set in the constructor.
void ContactTab::setUp(const std::vector<data::DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
}

} // namespace qvr
